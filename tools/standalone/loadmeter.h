#pragma once
// How busy the audio thread is: the wall time spent rendering each block against the time the
// block lasts. Written by the audio thread with plain atomic stores, read by anyone.

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace rzstandalone {

class LoadMeter {
public:
    static std::uint64_t nowNanoseconds() noexcept {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::uint64_t>(now.tv_sec) * kNanosecondsPerSecond + static_cast<std::uint64_t>(now.tv_nsec);
    }

    // One block of `frames` at `sampleRate` rendered from `startNs` until now.
    void add(std::uint64_t startNs, int frames, double sampleRate) noexcept {
        const std::uint64_t busy = nowNanoseconds() - startNs;
        const auto length = static_cast<std::uint64_t>(frames * (kNanosecondsPerSecond / sampleRate));
        if (length == 0) return;
        busyNs.store(busyNs.load(std::memory_order_relaxed) + busy, std::memory_order_relaxed);
        lengthNs.store(lengthNs.load(std::memory_order_relaxed) + length, std::memory_order_relaxed);
        const auto load =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(busy * kPartsPerUnit / length, UINT32_MAX));
        if (load > peakParts.load(std::memory_order_relaxed)) peakParts.store(load, std::memory_order_relaxed);
        blockCount.store(blockCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    double mean() const {
        const std::uint64_t length = lengthNs.load(std::memory_order_relaxed);
        return length ? static_cast<double>(busyNs.load(std::memory_order_relaxed)) / static_cast<double>(length) : 0.0;
    }
    double peak() const { return peakParts.load(std::memory_order_relaxed) / static_cast<double>(kPartsPerUnit); }
    std::uint64_t blocks() const { return blockCount.load(std::memory_order_relaxed); }

private:
    static constexpr std::uint64_t kNanosecondsPerSecond = 1000000000;
    static constexpr std::uint64_t kPartsPerUnit = 1000000;

    std::atomic<std::uint64_t> busyNs{0};
    std::atomic<std::uint64_t> lengthNs{0};
    std::atomic<std::uint32_t> peakParts{0};
    std::atomic<std::uint64_t> blockCount{0};
};

}  // namespace rzstandalone
