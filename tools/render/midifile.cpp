/*
 * Parses a Standard MIDI File of type 0 or 1 into channel messages timed in samples. ByteReader is
 * a cursor whose reads fail rather than run past the end. readTrack decodes one MTrk chunk into
 * tick-stamped entries: it handles running status, keeps tempo changes, and counts and skips
 * system-exclusive messages. readMidiFile checks the header, reads every track into one shared
 * list and sorts it across tracks. It then walks that list once through TickClock, which turns
 * ticks into samples and must receive tempo changes in rising tick order.
 */
#include "render/midifile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rzrender {

namespace {

constexpr std::uint32_t kDefaultMicrosecondsPerQuarter = 500000;  // 120 beats per minute
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kFileHeaderBytes = 6;
// A variable-length quantity is capped at 28 bits; needing a fifth byte counts as malformed.
constexpr int kMaxVariableLengthBytes = 4;
constexpr std::uint8_t kMetaEvent = 0xFF;
constexpr std::uint8_t kSystemExclusive = 0xF0;
constexpr std::uint8_t kSystemExclusiveContinued = 0xF7;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr int kTempoBytes = 3;
constexpr double kMicrosecondsPerSecond = 1e6;
// 2^52 samples is far below int64 overflow and within the range where doubles hold whole numbers
// exactly.
constexpr std::int64_t kLatestSample = std::int64_t(1) << 52;

// One message in tick time, with what is needed to keep simultaneous messages in file order.
struct TickEvent {
    std::uint64_t tick;
    int track;
    // The entry's index in the shared output when it was pushed. It grows in file order within
    // each track, which is all the tie-break needs.
    std::size_t order;
    bool isTempo;
    // Meaningful only when isTempo; `message` is meaningful only when it is not.
    std::uint32_t tempo;
    MidiEvent message;
};

// Each read fails instead of running past `size`, so `position` never exceeds `size` and left()
// cannot wrap.
class ByteReader {
public:
    ByteReader(const std::uint8_t* bytes, std::size_t size) : bytes(bytes), size(size) {}

    bool atEnd() const { return position >= size; }
    std::size_t where() const { return position; }
    std::size_t left() const { return size - position; }

    bool byte(std::uint8_t& out) {
        if (atEnd()) return false;
        out = bytes[position++];
        return true;
    }
    bool peek(std::uint8_t& out) const {
        if (atEnd()) return false;
        out = bytes[position];
        return true;
    }
    bool bigEndian(int count, std::uint32_t& out) {
        out = 0;
        for (int i = 0; i < count; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) return false;
            out = (out << 8) | b;
        }
        return true;
    }
    // A variable-length quantity: seven bits a byte, high bit set on all but the last.
    bool variableLength(std::uint32_t& out) {
        out = 0;
        for (int i = 0; i < kMaxVariableLengthBytes; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) return false;
            // Example: the bytes 0x81 0x00 give 128.
            out = (out << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool skip(std::size_t count) {
        if (count > left()) return false;
        position += count;
        return true;
    }
    bool tag(const char* four) {
        if (left() < 4 || !std::equal(four, four + 4, bytes + position)) return false;
        position += 4;
        return true;
    }
    // Covers the next `count` bytes, clamped to what is left. It does not move this reader, so the
    // caller skips those bytes afterwards.
    ByteReader sub(std::size_t count) const { return ByteReader(bytes + position, std::min(count, left())); }

private:
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t position = 0;
};

std::string at(std::size_t offset) { return " at byte " + std::to_string(offset); }

// Reads one "MTrk" chunk body into tick events; the track number only labels errors and ties.
bool readTrack(ByteReader track, int number, std::vector<TickEvent>& out, MidiFileSummary& summary,
               std::string& error) {
    const std::string where = "track " + std::to_string(number + 1);
    // Delta times add up in a 64-bit tick, so a long track of large deltas cannot wrap.
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0;
    while (!track.atEnd()) {
        std::uint32_t delta = 0;
        if (!track.variableLength(delta)) {
            error = where + ": bad delta time" + at(track.where());
            return false;
        }
        tick += delta;
        std::uint8_t status = 0;
        if (!track.peek(status)) {
            error = where + ": ends after a delta time";
            return false;
        }
        // A byte with the high bit set is a new status and is consumed. Otherwise it is the first
        // data byte of a running-status message and stays in place for the data loop.
        if (status & 0x80) {
            track.byte(status);
        } else if (runningStatus) {
            status = runningStatus;
        } else {
            error = where + ": data byte without a status" + at(track.where());
            return false;
        }
        // Meta events leave running status as it was.
        if (status == kMetaEvent) {
            std::uint8_t type = 0;
            std::uint32_t length = 0;
            if (!track.byte(type) || !track.variableLength(length) || length > track.left()) {
                error = where + ": truncated meta event" + at(track.where());
                return false;
            }
            // Anything in the chunk after end-of-track is ignored.
            if (type == kMetaEndOfTrack) return true;
            // Tempo is microseconds per quarter in three big-endian bytes. A zero tempo is
            // dropped, and a tempo of any other length is skipped like other meta events.
            if (type == kMetaTempo && length == kTempoBytes) {
                std::uint32_t tempo = 0;
                track.bigEndian(kTempoBytes, tempo);
                if (tempo > 0) out.push_back({tick, number, out.size(), true, tempo, {}});
            } else {
                track.skip(length);
            }
            continue;
        }
        if (status == kSystemExclusive || status == kSystemExclusiveContinued) {
            std::uint32_t length = 0;
            if (!track.variableLength(length) || !track.skip(length)) {
                error = where + ": truncated system-exclusive message" + at(track.where());
                return false;
            }
            ++summary.systemExclusive;
            // System-exclusive cancels running status, so a data byte right after one is an error.
            runningStatus = 0;
            continue;
        }
        // 0xF7 and 0xFF were handled above, so this refuses the remaining system status bytes
        // 0xF1..0xFE.
        if (status > kSystemExclusive) {
            error = where + ": status byte " + std::to_string(status) + " is not allowed in a MIDI file" +
                    at(track.where());
            return false;
        }
        runningStatus = status;
        MidiEvent message;
        message.status = status;
        std::uint8_t data[2] = {0, 0};
        // Each data byte must have its high bit clear; a one-byte message leaves data2 at 0.
        for (int i = 0; i < dataBytesOf(status); ++i) {
            if (!track.byte(data[i]) || (data[i] & 0x80)) {
                error = where + ": truncated or malformed message" + at(track.where());
                return false;
            }
        }
        message.data1 = data[0];
        message.data2 = data[1];
        out.push_back({tick, number, out.size(), false, 0, message});
    }
    return true;  // a track without an end-of-track event still counts up to its last byte
}

// Turns ticks into samples: either quarter-note ticks through the tempo changes, or SMPTE frames.
class TickClock {
public:
    TickClock(std::uint16_t division, double sampleRate) : sampleRate(sampleRate) {
        if (division & 0x8000) {
            // In SMPTE division the high byte is the negative frame rate and the low byte is ticks
            // per frame: 0xE728 gives 25 frames times 40, or 1000 ticks per second.
            const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
            const int ticksPerFrame = division & 0xFF;
            smpteTicksPerSecond = static_cast<double>(framesPerSecond) * ticksPerFrame;
        } else {
            ticksPerQuarter = division;
        }
    }

    // False for a division of 0, or for SMPTE with zero ticks per frame.
    bool valid() const { return smpteTicksPerSecond > 0 || ticksPerQuarter > 0; }

    // Calls must come in rising tick order. The time at the change is fixed under the old tempo,
    // and later ticks count from it under the new one. Example with 480 ticks per quarter: tick
    // 960 at the default tempo is 1,000,000 µs. After a change there to 250000, tick 1440 is
    // 1,250,000 µs, which is 60000 samples at 48000 Hz.
    void setTempo(std::uint64_t tick, std::uint32_t microsecondsPerQuarter) {
        // SMPTE time does not depend on tempo.
        if (smpteTicksPerSecond > 0) return;
        anchorMicroseconds = microsecondsAt(tick);
        anchorTick = tick;
        tempo = microsecondsPerQuarter;
    }

    // Absurdly late times (a file of nothing but maximal delta times) stop at kLatestSample, so
    // that the caller can refuse the length instead of overflowing.
    std::int64_t samplesAt(std::uint64_t tick) const {
        const double samples = microsecondsAt(tick) / kMicrosecondsPerSecond * sampleRate;
        // llround gives the nearest whole sample.
        return samples < kLatestSample ? static_cast<std::int64_t>(std::llround(samples)) : kLatestSample;
    }

private:
    double microsecondsAt(std::uint64_t tick) const {
        if (smpteTicksPerSecond > 0) return static_cast<double>(tick) / smpteTicksPerSecond * kMicrosecondsPerSecond;
        // tick - anchorTick is unsigned, so `tick` must not lie before the last tempo change.
        return anchorMicroseconds + static_cast<double>(tick - anchorTick) * tempo / ticksPerQuarter;
    }

    double sampleRate;
    double smpteTicksPerSecond = 0;
    int ticksPerQuarter = 0;
    std::uint32_t tempo = kDefaultMicrosecondsPerQuarter;
    std::uint64_t anchorTick = 0;
    double anchorMicroseconds = 0;
};

}  // namespace

bool readMidiFile(const std::uint8_t* bytes, std::size_t size, double sampleRate, MidiEvents& events,
                  MidiFileSummary& summary, std::string& error) {
    summary = MidiFileSummary();
    ByteReader file(bytes, size);
    std::uint32_t headerLength = 0, format = 0, declaredTracks = 0, division = 0;
    // A header longer than six bytes has its extra fields skipped.
    if (!file.tag("MThd") || !file.bigEndian(4, headerLength) || headerLength < kFileHeaderBytes ||
        !file.bigEndian(2, format) || !file.bigEndian(2, declaredTracks) || !file.bigEndian(2, division) ||
        !file.skip(headerLength - kFileHeaderBytes)) {
        error = "not a Standard MIDI File (no valid \"MThd\" header)";
        return false;
    }
    if (format > 1) {
        error = "MIDI file type " + std::to_string(format) + " is not supported (only types 0 and 1)";
        return false;
    }
    // division came from two bytes, so the cast keeps all its bits.
    TickClock clock(static_cast<std::uint16_t>(division), sampleRate);
    if (!clock.valid()) {
        error = "the MIDI file's time division is 0";
        return false;
    }
    std::vector<TickEvent> ticks;
    // Fewer than eight trailing bytes cannot hold a chunk header and are ignored.
    while (file.left() >= kChunkHeaderBytes) {
        const bool isTrack = file.tag("MTrk");
        // Chunks of any other type are stepped over by their length, like tracks.
        if (!isTrack) file.skip(4);
        std::uint32_t length = 0;
        file.bigEndian(4, length);
        if (length > file.left()) {
            // The offset named is the chunk's own start, eight bytes back.
            error = "chunk" + at(file.where() - kChunkHeaderBytes) + " is longer than the file";
            return false;
        }
        // summary.tracks doubles as the track number and counts only MTrk chunks. readTrack works
        // on a separate reader, so the skip below is what moves past the chunk.
        if (isTrack && !readTrack(file.sub(length), summary.tracks++, ticks, summary, error)) return false;
        file.skip(length);
    }
    if (summary.tracks == 0) {
        error = "the MIDI file has no tracks";
        return false;
    }
    // All tracks share one timeline: merge by tick, then track, then file order; tempo changes
    // in any track apply to all.
    std::sort(ticks.begin(), ticks.end(), [](const TickEvent& a, const TickEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        // At one tick, tempo changes sort ahead of messages, and the sorted walk below hands
        // setTempo its changes in rising tick order.
        if (a.isTempo != b.isTempo) return a.isTempo;
        if (a.track != b.track) return a.track < b.track;
        return a.order < b.order;
    });
    events.clear();
    for (const TickEvent& t : ticks) {
        if (t.isTempo) {
            clock.setTempo(t.tick, t.tempo);
            continue;
        }
        MidiEvent event = t.message;
        event.time = clock.samplesAt(t.tick);
        events.push_back(event);
    }
    return true;
}

}  // namespace rzrender
