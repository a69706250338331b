/*
 * Keeps one state file under a data folder. load checks the file's size before reading it whole,
 * and tells a missing file apart from an unreadable one. save writes a temporary file named with
 * the process id beside the state, syncs it, renames it over the state and syncs the folder,
 * removing the temporary on any failure. setAside renames a refused file with a suffix.
 */
#include "standalone/statestore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace rzstandalone {

namespace {

constexpr const char* kFileName = "state";
constexpr const char* kFolderName = "rz";
constexpr const char* kSetAsideSuffix = ".unreadable";
// A state with its bank is a few tens of kilobytes; anything far larger is not one.
constexpr std::uintmax_t kLargestState = 1 << 20;

// Callers build the message right after the failing call, before anything else can change errno.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes every byte, then forces them to the disk before the rename makes them the state.
bool writeAll(int fd, const std::vector<char>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // A write cut short by a signal is retried; one that writes nothing is a failure, which
        // keeps the loop from spinning.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

void syncFolder(const std::string& folder) {
    // Syncing the folder makes the rename itself durable; a failure here is ignored, as the new
    // state is already in place.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

StateStore::StateStore(std::string folder)
    : folderPath(std::move(folder)), filePath((std::filesystem::path(folderPath) / kFileName).string()) {}

std::string StateStore::defaultFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored; with HOME unset the path becomes the relative
    // .local/share/rz.
    if (dataHome && dataHome[0] == '/') return (std::filesystem::path(dataHome) / kFolderName).string();
    const char* home = std::getenv("HOME");
    return (std::filesystem::path(home ? home : "") / ".local" / "share" / kFolderName).string();
}

StateStore::Load StateStore::load(std::vector<char>& state, std::string& error) const {
    std::error_code ec;
    if (!std::filesystem::exists(filePath, ec)) return Load::Missing;
    const std::uintmax_t size = std::filesystem::file_size(filePath, ec);
    // The limit is 1 << 20, that is 1048576 bytes.
    if (ec || size > kLargestState) {
        error = ec ? "cannot read \"" + filePath + "\": " + ec.message()
                   : "\"" + filePath + "\" is too large to be a state";
        return Load::Failed;
    }
    std::ifstream file(filePath, std::ios::binary);
    if (!file) {
        error = systemError("cannot read \"" + filePath + "\"");
        return Load::Failed;
    }
    state.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "cannot read \"" + filePath + "\"";
        return Load::Failed;
    }
    return Load::Read;
}

bool StateStore::save(const std::vector<char>& state, std::string& error) const {
    std::error_code ec;
    std::filesystem::create_directories(folderPath, ec);
    if (ec) {
        error = "cannot make the folder \"" + folderPath + "\": " + ec.message();
        return false;
    }
    // The process id keeps two rz processes from writing the same temporary file.
    const std::string temporary = filePath + ".new-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = systemError("cannot write \"" + temporary + "\"");
        return false;
    }
    const bool written = writeAll(fd, state);
    // close may change errno, so the write's errno is kept and restored when the write was the
    // step that failed.
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        errno = written ? errno : savedErrno;
        error = systemError("cannot write \"" + temporary + "\"");
        ::unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), filePath.c_str()) != 0) {
        error = systemError("cannot replace \"" + filePath + "\"");
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folderPath);
    return true;
}

std::string StateStore::setAside() const {
    const std::string aside = filePath + kSetAsideSuffix;
    return std::rename(filePath.c_str(), aside.c_str()) == 0 ? aside : std::string();
}

}  // namespace rzstandalone
