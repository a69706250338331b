#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "Platforms/ModalPump.h"

extern char** environ;

namespace iplug {
namespace igraphics {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The host may block or catch signals; a helper starts with the defaults and nothing blocked.
class CleanSpawnAttributes {
public:
    CleanSpawnAttributes() {
        posix_spawnattr_init(&mAttributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&mAttributes, &none);
        posix_spawnattr_setsigdefault(&mAttributes, &all);
        posix_spawnattr_setflags(&mAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~CleanSpawnAttributes() { posix_spawnattr_destroy(&mAttributes); }
    const posix_spawnattr_t* get() const { return &mAttributes; }

private:
    posix_spawnattr_t mAttributes;
};

// Standard output into the pipe, nothing on the other two, and none of the host's descriptors
// (its display connections, its audio devices) carried into the helper.
class PipedFileActions {
public:
    explicit PipedFileActions(int outputFd) {
        posix_spawn_file_actions_init(&mActions);
        posix_spawn_file_actions_addopen(&mActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&mActions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&mActions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&mActions, STDERR_FILENO + 1);
    }
    ~PipedFileActions() { posix_spawn_file_actions_destroy(&mActions); }
    const posix_spawn_file_actions_t* get() const { return &mActions; }

private:
    posix_spawn_file_actions_t mActions;
};

void ReadAvailable(int fd, ChildProcess::Result& result, bool& open) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n > 0) {
        const size_t room = ChildProcess::kMaxOutput - result.output.size();
        result.output.append(buffer, std::min(static_cast<size_t>(n), room));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        open = false;
    }
}

// Collects the status; a host that ignores SIGCHLD or reaps every child itself leaves none.
void Reap(pid_t pid, ChildProcess::Result& result) {
    int status = 0;
    pid_t reaped;
    do reaped = waitpid(pid, &status, 0);
    while (reaped < 0 && errno == EINTR);
    if (reaped == pid && WIFEXITED(status)) {
        result.exited = true;
        result.exitStatus = WEXITSTATUS(status);
    }
}

// Only async-signal-safe calls from here on: the host may have other threads, so the forked copy
// of it may hold any lock.
[[noreturn]] void ExecDetached(const char* path, char* const* argv) {
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    close_range(STDERR_FILENO + 1, ~0u, 0);
    execve(path, argv, environ);
    _exit(127);
}

}  // namespace

std::string ChildProcess::FindOnPath(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : std::string();
    const char* variable = std::getenv("PATH");
    const std::string path = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        // An empty entry would mean the current folder: never run a helper from wherever the host is.
        if (end > start) {
            const std::string candidate = path.substr(start, end - start) + "/" + program;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

ChildProcess::Result ChildProcess::Run(const std::vector<std::string>& argv, ModalPump* pump) {
    Result result;
    const std::string program = argv.empty() ? std::string() : FindOnPath(argv[0]);
    int output[2];
    if (program.empty() || pipe2(output, O_CLOEXEC) != 0) return result;

    pid_t pid = -1;
    {
        const PipedFileActions actions(output[1]);
        const CleanSpawnAttributes attributes;
        std::vector<char*> arguments = ArgumentPointers(argv);
        result.started =
            posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), arguments.data(), environ) == 0;
    }
    close(output[1]);
    if (!result.started) {
        close(output[0]);
        return result;
    }

    const std::weak_ptr<const void> pumpAlive = pump ? pump->GetLifeToken() : std::weak_ptr<const void>();
    bool open = true;
    while (open) {
        pollfd fds[2] = {{output[0], POLLIN, 0}, {pump ? pump->EventFd() : -1, POLLIN, 0}};
        const int timeout = pump ? pump->MsUntilNextFrame() : -1;
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadAvailable(output[0], result, open);
        if (!pump) continue;
        pump->Service();
        if (pumpAlive.expired()) {
            // The editor that asked is gone: so is its question.
            kill(pid, SIGTERM);
            break;
        }
    }
    close(output[0]);
    Reap(pid, result);
    return result;
}

bool ChildProcess::StartDetached(const std::vector<std::string>& argv) {
    const std::string program = argv.empty() ? std::string() : FindOnPath(argv[0]);
    if (program.empty()) return false;
    std::vector<char*> arguments = ArgumentPointers(argv);

    // The helper is the grandchild: its parent ends at once, so init adopts it and reaps it.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild == 0) ExecDetached(program.c_str(), arguments.data());
        _exit(grandchild > 0 ? 0 : 1);
    }
    Result intermediate;
    Reap(child, intermediate);
    return !intermediate.exited || intermediate.exitStatus == 0;
}

}  // namespace igraphics
}  // namespace iplug
