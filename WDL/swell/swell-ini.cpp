#include "swell-ini.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Longest line kept; the rest of a longer line is dropped so one line cannot exhaust memory.
constexpr size_t kMaxLineBytes = size_t{32} << 20;
// A file that shows no section header within this many bytes is not a profile file.
constexpr size_t kHeaderSearchBytes = 262144;
constexpr size_t kReadChunkBytes = 65536;
constexpr int kCacheSlots = 32;
// Longest "key=value" item taken from a section list; longer items are cut.
constexpr size_t kMaxSectionItemChars = 8191;
// Symbolic links followed before a chain counts as a loop.
constexpr int kMaxLinkHops = 40;
// Tries to lock our own temporary file before giving up, when other writers keep replacing it.
constexpr int kTemporaryLockAttempts = 8;

// ---------------------------------------------------------------------------------------------
// Text

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Section names and keys compare case-insensitively in ASCII, whatever the locale.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const size_t common = std::min(a.size(), b.size());
        for (size_t i = 0; i < common; ++i) {
            const unsigned char x = (unsigned char)asciiLower(a[i]);
            const unsigned char y = (unsigned char)asciiLower(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

std::string_view skipLeadingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view dropTrailingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view dropLineEnds(std::string_view text) {
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return skipLeadingBlanks(text);
}

// Lines are C strings to every later step (and to the writer's format), so a zero byte ends one.
std::string_view cutAtZero(std::string_view text) { return text.substr(0, text.find('\0')); }

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Splits a key line (leading blanks already skipped) at its first "=". False when the line has no
// "=" or an empty key.
bool splitKeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    key = dropTrailingBlanks(line.substr(0, equals));
    value = line.substr(equals + 1);
    return !key.empty();
}

// Names and values the writer can put in a file that reads back as exactly the same entry.
bool isStorableSection(std::string_view name) {
    return !name.empty() && !hasLineBreak(name) && name.find(']') == std::string_view::npos;
}

bool isStorableKey(std::string_view key) {
    return !key.empty() && !hasLineBreak(key) && key.find('=') == std::string_view::npos && !isBlank(key.front()) &&
           !isBlank(key.back()) && key.front() != '[';
}

bool isStorableValue(std::string_view value) { return !hasLineBreak(value); }

// The value as callers see it: without surrounding blanks and without one pair of matching quotes.
std::string_view presentedValue(std::string_view stored) {
    std::string_view value = dropTrailingBlanks(skipLeadingBlanks(stored));
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return quoted ? value.substr(1, value.size() - 2) : value;
}

// ---------------------------------------------------------------------------------------------
// Parsed content

// Keys keep the spelling they were first stored with; lookups ignore case.
using ProfileSection = std::map<std::string, std::string, NoCaseLess>;
using ProfileContent = std::map<std::string, ProfileSection, NoCaseLess>;

// Splits the bytes of a file into lines (without their line feed), counting the bytes consumed.
class LineReader {
public:
    explicit LineReader(int fd) : fd(fd), buffer(kReadChunkBytes) {}

    bool next(std::string& line) {
        line.clear();
        bool sawAnyByte = false;
        while (begin < end || fill()) {
            sawAnyByte = true;
            const char* start = buffer.data() + begin;
            const size_t available = end - begin;
            const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', available));
            const size_t taken = lineFeed ? size_t(lineFeed - start) : available;
            line.append(start, std::min(taken, kMaxLineBytes - line.size()));
            const size_t consumed = lineFeed ? taken + 1 : taken;
            begin += consumed;
            bytesConsumed += consumed;
            if (lineFeed) return true;
        }
        return sawAnyByte;
    }

    size_t consumed() const { return bytesConsumed; }

private:
    bool fill() {
        ssize_t count;
        do count = ::read(fd, buffer.data(), buffer.size());
        while (count < 0 && errno == EINTR);
        if (count <= 0) return false;
        begin = 0;
        end = size_t(count);
        return true;
    }

    int fd;
    std::vector<char> buffer;
    size_t begin = 0;
    size_t end = 0;
    size_t bytesConsumed = 0;
};

class ProfileParser {
public:
    void parseLine(std::string_view rawLine) {
        const std::string_view line = dropLineEnds(cutAtZero(rawLine));
        if (!line.empty() && line.front() == '[') {
            const size_t close = line.find(']');
            if (close != std::string_view::npos) startSection(line.substr(1, close - 1));
            return;
        }
        std::string_view key, value;
        if (current && splitKeyLine(line, key, value)) current->insert_or_assign(std::string(key), std::string(value));
    }

    bool sawHeader() const { return headerSeen; }
    ProfileContent& content() { return parsed; }

private:
    // A repeated section starts over; an empty name closes the current section.
    void startSection(std::string_view name) {
        headerSeen = true;
        current = nullptr;
        if (name.empty()) return;
        ProfileSection& section = parsed.try_emplace(std::string(name)).first->second;
        section.clear();
        current = &section;
    }

    ProfileContent parsed;
    ProfileSection* current = nullptr;
    bool headerSeen = false;
};

ProfileContent parseProfile(int fd) {
    LineReader reader(fd);
    ProfileParser parser;
    std::string line;
    while (reader.next(line)) {
        parser.parseLine(line);
        if (!parser.sawHeader() && reader.consumed() > kHeaderSearchBytes) return {};
    }
    return std::move(parser.content());
}

std::string formatProfile(const ProfileContent& content) {
    std::string text;
    for (const auto& [name, section] : content) {
        text.append("[").append(name).append("]\n");
        for (const auto& [key, value] : section)
            if (!key.empty()) text.append(key).append("=").append(value).append("\n");
        text.append("\n");
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Files

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

// What tells one state of a file from another without reading it. Replacing a file by rename
// changes its inode, so that is seen even within the same second and at the same size.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    time_t modifiedSeconds = 0;
    off_t size = 0;

    static FileStamp of(const struct stat& status) {
        return {true, status.st_dev, status.st_ino, status.st_mtime, status.st_size};
    }

    static FileStamp ofPath(const char* path) {
        struct stat status;
        return ::stat(path, &status) == 0 ? of(status) : FileStamp{};
    }

    bool operator==(const FileStamp& other) const {
        if (!exists || !other.exists) return exists == other.exists;
        return device == other.device && inode == other.inode && modifiedSeconds == other.modifiedSeconds &&
               size == other.size;
    }
};

bool lockFile(int fd, int operation) {
    int result;
    do result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// Reads a file under a shared lock. Anything but a readable regular file reads as empty (a FIFO
// would otherwise block the caller for good).
FileStamp readProfileFile(const char* path, ProfileContent& content) {
    content.clear();
    const FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status;
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) return FileStamp::ofPath(path);
    if (!S_ISREG(status.st_mode)) return FileStamp::of(status);
    lockFile(file.get(), LOCK_SH);
    if (::fstat(file.get(), &status) != 0) return FileStamp::ofPath(path);
    content = parseProfile(file.get());
    return FileStamp::of(status);
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// The file a write must replace: the end of a chain of symbolic links, so that the link stays.
bool followLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status;
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size() - 1);
        if (length <= 0) return false;
        const std::string linkText(link.data(), size_t(length));
        target = linkText.front() == '/' ? linkText : folderOf(target) + linkText;
    }
    return false;
}

std::string temporaryPathFor(const std::string& target) {
    const std::string folder = folderOf(target);
    return folder + "." + target.substr(folder.size()) + ".new";
}

bool isSameFile(int fd, const std::string& path) {
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens and exclusively locks the temporary file. Another writer may rename or remove the file
// between our open and our lock; then the locked file is no longer the temporary one and we
// start again. Not truncating before the lock keeps a writer from clearing a file another one
// is still filling.
int openLockedTemporary(const std::string& temporary) {
    for (int attempt = 0; attempt < kTemporaryLockAttempts; ++attempt) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        if (fd < 0) return -1;
        if (lockFile(fd, LOCK_EX) && isSameFile(fd, temporary)) return fd;
        ::close(fd);
    }
    return -1;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += size_t(count);
    }
    return true;
}

// The new file takes over the permissions of the one it replaces.
void keepPermissions(int fd, const std::string& target) {
    struct stat status;
    if (::stat(target.c_str(), &status) == 0) ::fchmod(fd, status.st_mode & 07777);
}

// Writes the whole content to a temporary file beside the target and renames it over the target,
// so readers see either the old or the new file, never a part. The rename happens while the lock
// is held, so no other writer can clear the temporary file first. On any failure the target is
// untouched and the temporary file removed.
bool writeProfileFile(const std::string& path, const ProfileContent& content) {
    std::string target;
    if (!followLinks(path, target)) return false;
    const std::string text = formatProfile(content);
    const std::string temporary = temporaryPathFor(target);
    const FileDescriptor file(openLockedTemporary(temporary));
    if (file.get() < 0) return false;
    keepPermissions(file.get(), target);
    const bool replaced = ::ftruncate(file.get(), 0) == 0 && writeAll(file.get(), text) && ::fsync(file.get()) == 0 &&
                          ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!replaced) ::unlink(temporary.c_str());
    return replaced;
}

// ---------------------------------------------------------------------------------------------
// Cache

struct CacheSlot {
    std::string path;
    FileStamp stamp;
    ProfileContent content;
    unsigned long long lastAccess = 0;
    bool valid = false;
};

class ProfileCache {
public:
    // The parsed content of the file, read again when the file changed since it was cached.
    CacheSlot& use(const char* path) {
        ++accessCounter;
        CacheSlot& slot = slotFor(path);
        const FileStamp now = FileStamp::ofPath(path);
        // A slot keeps one spelling of its path; another spelling may name another file on a
        // case-sensitive file system, so it is read rather than trusted.
        if (!slot.valid || slot.path != path || !(slot.stamp == now)) reload(slot, path, now);
        slot.lastAccess = accessCounter;
        return slot;
    }

    // Writes a changed content back. When that fails the change stays in the cache only.
    void writeBack(CacheSlot& slot) {
        if (writeProfileFile(slot.path, slot.content)) slot.stamp = FileStamp::ofPath(slot.path.c_str());
    }

private:
    CacheSlot& slotFor(const char* path) {
        for (CacheSlot& slot : slots)
            if (!slot.path.empty() && !NoCaseLess()(slot.path, path) && !NoCaseLess()(path, slot.path)) return slot;
        return *std::min_element(slots.begin(), slots.end(),
                                 [](const CacheSlot& a, const CacheSlot& b) { return a.lastAccess < b.lastAccess; });
    }

    // The slot stays invalid until the new content is in place, so a failed allocation leaves
    // nothing half-read behind.
    static void reload(CacheSlot& slot, const char* path, const FileStamp& now) {
        slot.valid = false;
        ProfileContent fresh;
        const FileStamp stamp = now.exists ? readProfileFile(path, fresh) : now;
        slot.path = path;
        slot.content.swap(fresh);
        slot.stamp = stamp;
        slot.valid = true;
    }

    std::array<CacheSlot, kCacheSlots> slots;
    unsigned long long accessCounter = 0;
};

std::recursive_mutex& profileLock() {
    static std::recursive_mutex lock;
    return lock;
}

ProfileCache& profileCache() {
    static ProfileCache cache;
    return cache;
}

// Runs change on the file's content under the process lock and writes the file back when it
// reports a change. False only when something failed before the change was complete; the
// cached content is then dropped so the next call reads the file again.
template <class Change>
bool changeProfile(const char* file, Change&& change) noexcept {
    try {
        const std::lock_guard<std::recursive_mutex> hold(profileLock());
        ProfileCache& cache = profileCache();
        CacheSlot& slot = cache.use(file);
        try {
            if (change(slot.content)) cache.writeBack(slot);
        } catch (...) {
            slot.valid = false;
            throw;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Results

int copyText(std::string_view text, char* out, int outSize) {
    const size_t length = std::min(text.size(), size_t(outSize - 1));
    if (length > 0) std::memmove(out, text.data(), length);  // the default may lie in out
    out[length] = '\0';
    return int(length);
}

// Each name and its zero byte, cut to outSize - 2 characters, and one more zero byte.
template <class NamedMap>
int copyNames(const NamedMap& names, char* out, int outSize) {
    if (outSize < 2) return copyText({}, out, outSize);
    const size_t room = size_t(outSize - 2);
    size_t used = 0;
    for (const auto& entry : names) {
        if (used == room) break;
        const size_t length = std::min(entry.first.size() + 1, room - used);
        std::memcpy(out + used, entry.first.c_str(), length);
        used += length;
    }
    out[used] = '\0';
    out[used + 1] = '\0';
    return int(used);
}

int copyResult(const ProfileContent& content, const char* section, const char* key, const char* defaultValue, char* out,
               int outSize) {
    if (!section) return copyNames(content, out, outSize);
    const auto found = content.find(section);
    if (!key)
        return found == content.end() ? copyNames(ProfileContent{}, out, outSize)
                                      : copyNames(found->second, out, outSize);
    if (found != content.end()) {
        const auto entry = found->second.find(key);
        if (entry != found->second.end()) return copyText(presentedValue(entry->second), out, outSize);
    }
    return copyText(defaultValue ? defaultValue : "", out, outSize);
}

bool hasFileName(const char* file) { return file && *file; }

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out, int outSize,
                            const char* file) noexcept {
    if (!out || outSize <= 0) return 0;
    if (hasFileName(file)) {
        try {
            const std::lock_guard<std::recursive_mutex> hold(profileLock());
            return copyResult(profileCache().use(file).content, section, key, defaultValue, out, outSize);
        } catch (...) {
            // Out of memory: answer as for a file that cannot be read.
        }
    }
    return copyResult(ProfileContent{}, section, key, defaultValue, out, outSize);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) noexcept {
    if (!section || (key && !*key) || !hasFileName(file)) return false;
    if (!key) {
        return changeProfile(file, [&](ProfileContent& content) {
            const auto found = content.find(section);
            if (found == content.end()) return false;
            content.erase(found);
            return true;
        });
    }
    if (!value) {
        return changeProfile(file, [&](ProfileContent& content) {
            const auto found = content.find(section);
            if (found == content.end()) return false;
            const auto entry = found->second.find(key);
            if (entry == found->second.end()) return false;
            found->second.erase(entry);
            return true;
        });
    }
    if (!isStorableSection(section) || !isStorableKey(key) || !isStorableValue(value)) return false;
    return changeProfile(file, [&](ProfileContent& content) {
        ProfileSection& target = content.try_emplace(std::string(section)).first->second;
        const auto [entry, inserted] = target.try_emplace(std::string(key), value);
        if (inserted) return true;
        if (entry->second == value) return false;
        entry->second = value;
        return true;
    });
}

bool WritePrivateProfileSection(const char* section, const char* content, const char* file) noexcept {
    if (!section || !isStorableSection(section) || !hasFileName(file)) return false;
    try {
        ProfileSection replacement;
        for (const char* item = content; item && *item; item += std::strlen(item) + 1) {
            const std::string_view line =
                skipLeadingBlanks(std::string_view(item, strnlen(item, kMaxSectionItemChars)));
            std::string_view key, value;
            if (!splitKeyLine(line, key, value)) continue;
            if (!isStorableKey(key) || !isStorableValue(value)) return false;
            replacement.insert_or_assign(std::string(key), std::string(value));
        }
        return changeProfile(file, [&](ProfileContent& profile) {
            const auto found = profile.find(section);
            if (found == profile.end()) {
                if (replacement.empty()) return false;
                profile.emplace(std::string(section), std::move(replacement));
            } else {
                found->second = std::move(replacement);
            }
            return true;
        });
    } catch (...) {
        return false;
    }
}
