#pragma once
// A JACK server of the test's own on the dummy backend (its own name, so a user's server is never
// touched), two small clients that send MIDI and record audio, and the program under test run as a
// child process whose output is collected. Shared by the standalone tests and its load measurement.

#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace jacksession {

using Clock = std::chrono::steady_clock;
constexpr int kSampleRate = 48000;

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs a program with the test's environment; its standard output and error are gathered.
class ChildProcess {
public:
    ~ChildProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (reader.joinable()) reader.join();
    }

    bool Start(const std::vector<std::string>& args) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(pipeFds[1], STDOUT_FILENO);
            dup2(pipeFds[1], STDERR_FILENO);
            std::vector<char*> argv;
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        if (pid < 0) {
            close(pipeFds[0]);
            return false;
        }
        reader = std::thread([this, fd = pipeFds[0]] {
            char buffer[4096];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
                std::lock_guard<std::mutex> guard(lock);
                output.append(buffer, static_cast<std::size_t>(n));
            }
            close(fd);
        });
        return true;
    }

    std::string Output() const {
        std::lock_guard<std::mutex> guard(lock);
        return output;
    }

    bool WaitForOutput(const std::string& text, int timeoutMs) const {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Output().find(text) == std::string::npos) {
            if (Clock::now() > deadline) return false;
            SleepMs(10);
        }
        return true;
    }

    void Signal(int signal) const {
        if (pid > 0) kill(pid, signal);
    }

    bool Running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

    // The exit status, or -1 when the program was still running after the time and was killed.
    int WaitExit(int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                pid = -1;
                if (reader.joinable()) reader.join();
                return -1;
            }
            SleepMs(10);
        }
        pid = -1;
        if (reader.joinable()) reader.join();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid = -1;
    std::thread reader;
    mutable std::mutex lock;
    std::string output;
};

// jackd on the dummy backend under a name of its own. JACK_DEFAULT_SERVER points this process and
// its children at it.
//
// JACK keeps a machine-wide table of at most eight servers, and a server stopped while clients
// are connected leaves its row behind; a later server of the same name takes the row back. So
// the names come from a few slots, each held by a lock file while its server runs, so that two
// test processes never share one and the table never fills up.
class Server {
public:
    static constexpr int kSlots = 4;

    ~Server() {
        Stop();
        if (slotLock >= 0) close(slotLock);
    }

    // False, with a reason, when jackd cannot run here.
    bool Start(int period, std::string& error) {
        // JACK's complaints while the server comes up, or after it went away, are expected here.
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        if (!TakeSlot()) {
            error = "every JACK test slot is taken";
            return false;
        }
        return Launch(period, error);
    }

    // Ends the server and starts it again under the same name, as a user restarts theirs.
    bool Restart(int period, std::string& error) {
        Stop();
        return Launch(period, error);
    }

    // Ends the server as a user would; its exit status, or -1 if it had to be killed.
    int Stop() {
        if (!jackd.Running()) return 0;
        jackd.Signal(SIGTERM);
        return jackd.WaitExit(10000);
    }

    const std::string& Name() const { return name; }

private:
    bool Launch(int period, std::string& error) {
        if (!jackd.Start({"jackd", "-n", name, "-d", "dummy", "-r", std::to_string(kSampleRate), "-p",
                          std::to_string(period)})) {
            error = "cannot start jackd";
            return false;
        }
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            jack_status_t status{};
            if (jack_client_t* probe = jack_client_open("rz-test-probe", JackNoStartServer, &status)) {
                jack_client_close(probe);
                return true;
            }
            if (!jackd.Running()) break;
            SleepMs(50);
        }
        error = "jackd did not come up: " + jackd.Output();
        Stop();
        return false;
    }

    bool TakeSlot() {
        for (int slot = 0; slot < kSlots; ++slot) {
            const std::string lockPath = "/tmp/rz-jack-test-slot-" + std::to_string(slot) + ".lock";
            const int fd = open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                slotLock = fd;
                name = "rz-test-" + std::to_string(slot);
                return true;
            }
            close(fd);
        }
        return false;
    }

    std::string name;
    int slotLock = -1;
    ChildProcess jackd;
};

inline bool Connect(jack_client_t* client, const std::string& from, const std::string& to) {
    const int result = jack_connect(client, from.c_str(), to.c_str());
    return result == 0 || result == EEXIST;
}

// Two audio inputs recorded into storage reserved up front, with the frame time of the first
// recorded frame; and the server's xruns counted.
class Recorder {
public:
    explicit Recorder(int seconds) : capacity(static_cast<std::size_t>(seconds) * kSampleRate) {
        for (auto& channel : channels) channel.assign(capacity, 0.f);
    }
    ~Recorder() {
        if (client) jack_client_close(client);
    }

    bool Open(const std::string& clientName = "rz-test-recorder") {
        jack_status_t status{};
        client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
        if (!client) return false;
        for (int c = 0; c < 2; ++c)
            ports[c] = jack_port_register(client, ("in_" + std::to_string(c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                          JackPortIsInput, 0);
        jack_set_process_callback(client, &Recorder::Process, this);
        jack_set_xrun_callback(client, &Recorder::Xrun, this);
        return ports[0] && ports[1] && jack_activate(client) == 0;
    }

    bool ConnectFrom(const std::string& left, const std::string& right) {
        return Connect(client, left, jack_port_name(ports[0])) && Connect(client, right, jack_port_name(ports[1]));
    }

    void Record() {
        recorded.store(0);
        recording.store(true);
    }
    void Stop() { recording.store(false); }

    std::size_t Frames() const { return recorded.load(); }
    jack_nframes_t FirstFrame() const { return firstFrame.load(); }
    const std::vector<float>& Channel(int c) const { return channels[static_cast<std::size_t>(c)]; }
    int Xruns() const { return xruns.load(); }
    void ClearXruns() { xruns.store(0); }
    jack_client_t* Client() const { return client; }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* r = static_cast<Recorder*>(self);
        if (!r->recording.load()) return 0;
        const std::size_t at = r->recorded.load();
        if (at == 0) r->firstFrame.store(jack_last_frame_time(r->client));
        const std::size_t count = std::min<std::size_t>(frames, r->capacity - at);
        for (int c = 0; c < 2; ++c) {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(r->ports[c], frames));
            std::copy(in, in + count, r->channels[static_cast<std::size_t>(c)].begin() + static_cast<long>(at));
        }
        r->recorded.store(at + count);
        return 0;
    }
    static int Xrun(void* self) {
        ++static_cast<Recorder*>(self)->xruns;
        return 0;
    }

    const std::size_t capacity;
    std::array<std::vector<float>, 2> channels;
    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {nullptr, nullptr};
    std::atomic<bool> recording{false};
    std::atomic<std::size_t> recorded{0};
    std::atomic<jack_nframes_t> firstFrame{0};
    std::atomic<int> xruns{0};
};

// Sends short MIDI messages from a port of its own at a chosen frame of the next period.
class NoteSender {
public:
    using Message = std::array<std::uint8_t, 3>;
    static constexpr std::size_t kMaxMessages = 256;

    ~NoteSender() {
        if (client) jack_client_close(client);
    }

    bool Open(const std::string& clientName = "rz-test-sender") {
        jack_status_t status{};
        client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
        if (!client) return false;
        port = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, &NoteSender::Process, this);
        return port && jack_activate(client) == 0;
    }

    bool ConnectTo(const std::string& destination) { return Connect(client, jack_port_name(port), destination); }

    // Plays the messages at `offset` of the next period; the frame time they were sent at, or 0
    // when the server did not take them within a second.
    jack_nframes_t Send(const std::vector<Message>& batch, jack_nframes_t offset) {
        count = std::min(batch.size(), kMaxMessages);
        std::copy_n(batch.begin(), count, messages.begin());
        at = offset;
        pending.store(true);
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        while (pending.load())
            if (Clock::now() > deadline)
                return 0;
            else
                SleepMs(1);
        return sentFrame.load();
    }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* s = static_cast<NoteSender*>(self);
        void* buffer = jack_port_get_buffer(s->port, frames);
        jack_midi_clear_buffer(buffer);
        if (!s->pending.load()) return 0;
        const jack_nframes_t offset = std::min(s->at, frames - 1);
        for (std::size_t i = 0; i < s->count; ++i) jack_midi_event_write(buffer, offset, s->messages[i].data(), 3);
        s->sentFrame.store(jack_last_frame_time(s->client) + offset);
        s->pending.store(false);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::array<Message, kMaxMessages> messages{};
    std::size_t count = 0;
    jack_nframes_t at = 0;
    std::atomic<bool> pending{false};
    std::atomic<jack_nframes_t> sentFrame{0};
};

// Note-ons for `voices` keys from `lowest` up, at velocity 100, and the matching note-offs.
inline std::vector<NoteSender::Message> Chord(int lowest, int voices, bool on) {
    std::vector<NoteSender::Message> chord;
    for (int key = lowest; key < lowest + voices; ++key)
        chord.push_back({static_cast<std::uint8_t>(on ? 0x90 : 0x80), static_cast<std::uint8_t>(key),
                         static_cast<std::uint8_t>(on ? 100 : 0)});
    return chord;
}

}  // namespace jacksession
