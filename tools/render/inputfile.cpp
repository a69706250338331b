/*
 * Loads the piece from disk. It reads the whole file, picks the text parser or the Standard MIDI
 * File parser by the file name alone, and puts the path in front of any parser error.
 */
#include "render/inputfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "render/midifile.h"
#include "render/textevents.h"

namespace rzrender {

namespace {

bool isTextList(const std::string& path) {
    constexpr std::size_t kSuffixLength = 4;
    // Case is ignored, so "song.TXT" counts as a text list.
    if (path.size() < kSuffixLength) return false;
    std::string suffix = path.substr(path.size() - kSuffixLength);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    return suffix == ".txt";
}

}  // namespace

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // The reason given is the errno that the failed open left.
        error = "cannot read \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail, so only bad() marks a real read error.
    if (file.bad()) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    return true;
}

bool loadEvents(const std::string& path, double sampleRate, MidiEvents& events, std::vector<std::string>& notes,
                std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(path, bytes, error)) return false;
    if (isTextList(path)) {
        // Only the MIDI path uses sampleRate; the text parser is called without it.
        if (readTextEvents(std::string(bytes.begin(), bytes.end()), events, error)) return true;
        error = path + ": " + error;
        return false;
    }
    MidiFileSummary summary;
    if (!readMidiFile(bytes.data(), bytes.size(), sampleRate, events, summary, error)) {
        // The hint covers a text list that was given a name without the ".txt" suffix.
        error = path + ": " + error + " (text event lists need a name ending in \".txt\")";
        return false;
    }
    if (summary.systemExclusive > 0)
        notes.push_back(std::to_string(summary.systemExclusive) + " system-exclusive messages skipped");
    return true;
}

}  // namespace rzrender
