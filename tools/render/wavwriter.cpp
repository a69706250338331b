/*
 * Writes WAV through libsndfile into a hidden temporary made by mkstemp beside the destination,
 * and renames it onto the destination in commit. The calls go open, write for each block, then
 * commit. discard, also run at the start of open and by the destructor, closes and deletes
 * whatever temporary is still recorded, so a writer that never commits leaves no file.
 */
#include "render/wavwriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace rzrender {

namespace {

constexpr mode_t kNewFileMode = 0666;

int subtypeOf(SampleFormat format) {
    switch (format) {
        case SampleFormat::Float64:
            return SF_FORMAT_DOUBLE;
        case SampleFormat::Pcm24:
            return SF_FORMAT_PCM_24;
        case SampleFormat::Float32:
            break;
    }
    return SF_FORMAT_FLOAT;
}

// The permissions an ordinary new file gets under the user's umask.
mode_t newFileMode() {
    // The umask can only be read by setting it, so it is set to 0 and restored at once; with umask
    // 022 the file gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return kNewFileMode & ~mask;
}

}  // namespace

WavWriter::~WavWriter() { discard(); }

bool WavWriter::open(const std::string& path, int channels, int sampleRate, SampleFormat format, std::string& error) {
    discard();
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    // A path ending in a separator, such as "out/", has an empty filename and is refused like an
    // existing folder.
    if (target.filename().empty() || fs::is_directory(target, ec)) {
        error = "cannot write \"" + path + "\": it is a folder";
        return false;
    }
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // For "out/a.wav" the pattern is "out/.a.wav.XXXXXX"; the same folder keeps the final rename
    // within one file system.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot write \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file readable only by its owner; this widens it to what an ordinary new
    // file gets.
    fchmod(fd, newFileMode());
    temporary = pattern;
    destination = path;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subtypeOf(format);
    // SF_TRUE hands the descriptor to libsndfile, so sf_close closes it.
    file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file) {
        error = "cannot write \"" + path + "\": " + sf_strerror(nullptr);
        close(fd);
        discard();
        return false;
    }
    // Integer samples clip at full scale instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // No peak chunk: it carries the time of writing, and the same render should give the same file.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return true;
}

bool WavWriter::write(const double* interleaved, long frames, std::string& error) {
    if (!file || sf_writef_double(file, interleaved, frames) != frames) {
        error = "cannot write \"" + destination + "\": " + (file ? sf_strerror(file) : "the file is not open");
        return false;
    }
    return true;
}

bool WavWriter::commit(std::string& error) {
    if (!file) {
        error = "cannot write \"" + destination + "\": the file is not open";
        return false;
    }
    const int closed = sf_close(file);
    file = nullptr;
    // The rename runs only after a clean close; either failure deletes the temporary through
    // discard.
    if (closed != 0 || std::rename(temporary.c_str(), destination.c_str()) != 0) {
        error = "cannot write \"" + destination +
                "\": " + (closed != 0 ? std::string(sf_error_number(closed)) : std::string(std::strerror(errno)));
        discard();
        return false;
    }
    // Cleared so a later discard, such as the destructor's, removes nothing.
    temporary.clear();
    return true;
}

void WavWriter::discard() {
    if (file) sf_close(file);
    file = nullptr;
    if (!temporary.empty()) std::remove(temporary.c_str());
    temporary.clear();
}

}  // namespace rzrender
