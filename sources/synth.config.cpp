// The per-user configuration file "rz.ini": where it lives, reading it, and writing single settings
// or all of them back. Every access goes through the profile-file functions with the full path, so
// the file's layout, its cache and its atomic rewrite are theirs.

#include "synth.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Paths.h"
#include "swell/swell-ini.h"

namespace {

constexpr const char* kMakerFolderName = "Wexbrook";
constexpr const char* kConfigFileName = "/rz.ini";
// Where earlier versions kept the file, under the home folder.
constexpr const char* kOlderConfigFolderFormat = "%s/Library/Application Support/%s";
constexpr size_t kMaxConfigFolderLength = 1024;
// The folder and the file get exactly these bits, whatever the host's file-creation mask.
constexpr mode_t kConfigFolderPermissions = 0774;
constexpr mode_t kUserFolderPermissions = 0777;
constexpr mode_t kConfigFilePermissions = 0666;
constexpr size_t kCopyChunkSize = 4096;

// Room for the longest values read: paths and the scale 1023 characters, the rest 63.
constexpr int kLongValueSize = 1024;
constexpr int kShortValueSize = 64;

constexpr const char* kStartupBankSection = "Startup Bank";
constexpr const char* kStartupBankKey = "File";
constexpr const char* kEditorSection = "Editor";
constexpr const char* kScaleKey = "Scale";
constexpr const char* kGlobalSection = "Global";
constexpr const char* kProgramPathKey = "Path to Program Files";
constexpr const char* kMidiGlobalSection = "MIDI Global";
constexpr const char* kMidiThruKey = "MIDI Thru";
constexpr const char* kIgnoreProgramChangeKey = "Ignore Program Change";
constexpr const char* kMidiControlSection = "MIDI Control";
constexpr const char* kControllerKeyPrefix = "CC";
constexpr const char* kUnboundController = "-1";
constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";
// The scale is written as "%f" writes it in the C locale: six decimals and a point.
constexpr int kScaleDecimals = 6;
constexpr int kFormattedScaleSize = 64;

std::string readSetting(const char* section, const char* key, const char* defaultValue, int valueSize,
                        const char* file) {
    std::string value(static_cast<size_t>(valueSize), '\0');
    const int length = GetPrivateProfileString(section, key, defaultValue, value.data(), valueSize, file);
    value.resize(static_cast<size_t>(std::max(0, std::min(length, valueSize - 1))));
    return value;
}

// A switch keeps its state when its key has an empty value; only the exact text "true" is true.
void readSwitch(const char* key, std::atomic<bool>& on, const char* file) {
    const std::string value = readSetting(kMidiGlobalSection, key, on ? kTrue : kFalse, kShortValueSize, file);
    if (!value.empty()) on = value == kTrue;
}

const char* switchText(bool on) { return on ? kTrue : kFalse; }

std::string controllerKey(int controller) { return kControllerKeyPrefix + std::to_string(controller); }

// The leading number of a text, read alike whatever locale the host has set; 0 when there is none.
double leadingNumber(const std::string& text) {
    const char* first = text.c_str();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    double number = 0.0;
    std::from_chars(first, last, number);
    return number;
}

// The scale is kept as a float: it must be positive once it is one (1e-50 would become 0), and
// infinite or enormous scales would overflow the window size computed from them.
bool isUsableScale(double scale) { return scale <= FLT_MAX && static_cast<float>(scale) > 0.0f; }

std::string formatScale(float scale) {
    char text[kFormattedScaleSize];
    const auto result = std::to_chars(text, text + sizeof text - 1, static_cast<double>(scale),
                                      std::chars_format::fixed, kScaleDecimals);
    *result.ptr = '\0';
    return text;
}

// A controller entry: the leading decimal integer of the text. A text without one unbinds the
// controller, except that "0…" binds it to parameter 0. Numbers beyond int saturate, so they stay
// entries that no parameter answers to.
int controllerEntry(const std::string& text) {
    const long number = std::strtol(text.c_str(), nullptr, 10);
    const int entry = static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, number)));
    return (entry != 0 || text[0] == '0') ? entry : -1;
}

// mkdir applies the file-creation mask, which belongs to the host process; the bits are set again
// afterwards rather than changing the mask under the host's other threads.
void createFolder(const char* path, mode_t permissions) {
    if (::mkdir(path, permissions) == 0) ::chmod(path, permissions);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies the whole content of a regular file at `source` into fd; true when there was no such
// file or all of it was copied.
bool copyFileInto(const std::string& source, int fd) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return true;
    struct stat status {};
    bool copied = ::fstat(in, &status) == 0;
    if (copied && S_ISREG(status.st_mode)) {
        char buffer[kCopyChunkSize];
        for (;;) {
            const ssize_t got = ::read(in, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                copied = got == 0;
                break;
            }
            if (!writeAll(fd, buffer, static_cast<size_t>(got))) {
                copied = false;
                break;
            }
        }
    }
    ::close(in);
    return copied;
}

}  // namespace

bool Synth::fileExists(WDL_String path) {
    struct stat status {};
    return ::stat(path.Get(), &status) == 0;
}

bool Synth::locateConfigFile() {
    // Without a Music folder (no home) there is nowhere to keep settings: they keep their defaults.
    const std::string music = iplug::platform::UserMusicFolder();
    if (music.empty()) return false;
    configFolder.SetFormatted(static_cast<int>(kMaxConfigFolderLength), "%s/%s", music.c_str(), kMakerFolderName);
    // A cut path would name some other folder.
    if (static_cast<size_t>(configFolder.GetLength()) != music.size() + 1 + std::strlen(kMakerFolderName)) {
        configFolder.Set("");
        return false;
    }
    // Without a Music folder every setting would be lost with the session: it is made like any
    // user folder (the file-creation mask applies), then the maker's folder inside it.
    ::mkdir(music.c_str(), kUserFolderPermissions);
    createFolder(configFolder.Get(), kConfigFolderPermissions);
    configFile.Set(configFolder.Get());
    configFile.Append(kConfigFileName);
    return fileExists(configFile) || createConfigFile();
}

// Creates the missing file, empty or as a copy of the one earlier versions kept. A copy that fails
// half-way leaves the new file empty rather than truncated.
bool Synth::createConfigFile() {
    const int fd = ::open(configFile.Get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kConfigFilePermissions);
    // Another process may have created it a moment ago: then it is read like any existing file.
    if (fd < 0) return errno == EEXIST;
    ::fchmod(fd, kConfigFilePermissions);
    if (homeFolder.GetLength() > 0) {
        WDL_String older;
        older.SetFormatted(PATH_MAX, kOlderConfigFolderFormat, homeFolder.Get(), kMakerFolderName);
        older.Append(kConfigFileName);
        // Readers in other processes take a shared lock; they wait until the copy is complete.
        ::flock(fd, LOCK_EX);
        if (!copyFileInto(older.Get(), fd)) {
            const int truncated = ::ftruncate(fd, 0);
            (void)truncated;  // when even that fails, nothing more can be done
        }
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return true;
}

int Synth::loadConfig() {
    const char* file = configFile.Get();
    startupBankFile.Set(readSetting(kStartupBankSection, kStartupBankKey, "", kLongValueSize, file).c_str());

    const std::string scaleText = readSetting(kEditorSection, kScaleKey, "", kLongValueSize, file);
    if (!scaleText.empty()) {
        const double configuredScale = leadingNumber(scaleText);
        if (isUsableScale(configuredScale)) resizeUI(static_cast<float>(configuredScale));
    }

    const std::string programPath = readSetting(kGlobalSection, kProgramPathKey, "", kLongValueSize, file);
    if (!programPath.empty()) programFolder.Set(programPath.c_str());

    readSwitch(kMidiThruKey, midiThruOn, file);
    readSwitch(kIgnoreProgramChangeKey, ignoreProgramChangeOn, file);

    for (int controller = 0; controller < kNumLearnableControllers; ++controller) {
        const std::string entry = readSetting(kMidiControlSection, controllerKey(controller).c_str(),
                                              kUnboundController, kShortValueSize, file);
        if (!entry.empty()) controllerMap[controller] = controllerEntry(entry);
    }
    return fileExists(configFile) ? 0 : kConfigFileMissing;
}

int Synth::saveConfig(int selector) {
    const char* file = configFile.Get();
    const bool everything = selector < 0;
    writeStartupBank();
    if (everything || selector == kSaveWindowScale)
        WritePrivateProfileString(kEditorSection, kScaleKey, formatScale(editorScale()).c_str(), file);
    if (everything || selector == kSaveMidiThru)
        WritePrivateProfileString(kMidiGlobalSection, kMidiThruKey, switchText(midiThruOn), file);
    if (everything || selector == kSaveIgnoreProgramChange)
        WritePrivateProfileString(kMidiGlobalSection, kIgnoreProgramChangeKey, switchText(ignoreProgramChangeOn), file);
    if (everything) writeControllerMap();
    return 0;
}

// The section holds exactly the bound controllers; one rewrite of the file for all of them.
void Synth::writeControllerMap() {
    std::string content;
    for (int controller = 0; controller < kNumLearnableControllers; ++controller) {
        if (controllerMap[controller] < 0) continue;
        content += controllerKey(controller) + "=" + std::to_string(controllerMap[controller]);
        content += '\0';
    }
    content += '\0';
    WritePrivateProfileSection(kMidiControlSection, content.c_str(), configFile.Get());
}

// The section holds exactly the key "File", replaced in one rewrite of the file.
void Synth::writeStartupBank() {
    std::string content = std::string(kStartupBankKey) + "=" + startupBankFile.Get();
    content += '\0';
    content += '\0';
    WritePrivateProfileSection(kStartupBankSection, content.c_str(), configFile.Get());
}

void Synth::storeProgramPath(WDL_String* path) {
    if (path) programFolder.Set(path->Get());
    WritePrivateProfileString(kGlobalSection, kProgramPathKey, programFolder.Get(), configFile.Get());
}

int Synth::setStartupFxb(const char* path) {
    startupBankFile.Set(path);
    writeStartupBank();
    return 0;
}

void Synth::unsetStartupFxb() {
    startupBankFile.Set("");
    WritePrivateProfileSection(kStartupBankSection, "", configFile.Get());
}
