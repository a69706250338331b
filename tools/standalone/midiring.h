#pragma once
// MIDI messages from the thread that reads the MIDI input to the audio thread: a fixed ring for
// one writer and one reader, without locks. A message that finds the ring full is dropped and
// counted, as a real-time path must never wait.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "standalone/midimessage.h"

namespace rzstandalone {

class MidiRing {
public:
    static constexpr std::size_t kCapacity = 1024;

    bool push(const MidiMessage& message) noexcept {
        const std::size_t write = writeIndex.load(std::memory_order_relaxed);
        if (write - readIndex.load(std::memory_order_acquire) == kCapacity) {
            dropCount.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        slots[write % kCapacity] = message;
        writeIndex.store(write + 1, std::memory_order_release);
        return true;
    }

    bool pop(MidiMessage& message) noexcept {
        const std::size_t read = readIndex.load(std::memory_order_relaxed);
        if (read == writeIndex.load(std::memory_order_acquire)) return false;
        message = slots[read % kCapacity];
        readIndex.store(read + 1, std::memory_order_release);
        return true;
    }

    std::uint64_t dropped() const { return dropCount.load(std::memory_order_relaxed); }

private:
    std::array<MidiMessage, kCapacity> slots{};
    std::atomic<std::size_t> writeIndex{0};
    std::atomic<std::size_t> readIndex{0};
    std::atomic<std::uint64_t> dropCount{0};
};

}  // namespace rzstandalone
