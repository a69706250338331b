#pragma once
// A fixed-capacity single-producer single-consumer ring: the only shared state between the audio
// thread and the main thread besides the parameter values. A full ring drops the new element.

#include <atomic>
#include <cstddef>
#include <vector>

namespace iplug {

template <typename T>
class IPlugQueue {
public:
    explicit IPlugQueue(int capacity) : mData(static_cast<size_t>(capacity > 0 ? capacity : 0) + 1) {}
    IPlugQueue(const IPlugQueue&) = delete;
    IPlugQueue& operator=(const IPlugQueue&) = delete;

    // Producer side. Returns false (and drops the element) when the ring is full.
    bool Push(const T& item) noexcept {
        const size_t write = mWriteIndex.load(std::memory_order_relaxed);
        const size_t next = Advance(write);
        if (next == mReadIndex.load(std::memory_order_acquire)) return false;
        mData[write] = item;
        mWriteIndex.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side. Returns false when the ring is empty.
    bool Pop(T& item) noexcept {
        const size_t read = mReadIndex.load(std::memory_order_relaxed);
        if (read == mWriteIndex.load(std::memory_order_acquire)) return false;
        item = mData[read];
        mReadIndex.store(Advance(read), std::memory_order_release);
        return true;
    }

    size_t ElementsAvailable() const noexcept {
        const size_t write = mWriteIndex.load(std::memory_order_acquire);
        const size_t read = mReadIndex.load(std::memory_order_acquire);
        return (write + mData.size() - read) % mData.size();
    }

    int Capacity() const noexcept { return static_cast<int>(mData.size()) - 1; }

private:
    size_t Advance(size_t index) const noexcept { return (index + 1) % mData.size(); }

    std::vector<T> mData;  // capacity + 1 slots: one stays free to tell full from empty
    std::atomic<size_t> mWriteIndex{0};
    std::atomic<size_t> mReadIndex{0};
};

}  // namespace iplug
