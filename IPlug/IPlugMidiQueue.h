#pragma once
// A time-ordered queue of MIDI messages for one thread. Messages are kept sorted by offset, equal
// offsets in arrival order. Its storage is sized outside processing, from the block size, and
// never grows while messages arrive: when it is full the newest message is dropped and counted.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "IPlugMidi.h"

namespace iplug {

template <typename T>
class IMidiQueueBase {
    static_assert(std::is_trivially_copyable<T>::value, "queued messages are moved with memmove");

public:
    static constexpr int kPageBytes = 4096;
    static constexpr int kPageMessages = kPageBytes / static_cast<int>(sizeof(T));
    // Room for a few thousand messages whatever the block size, and for two per sample of a block.
    static constexpr int kMinimumCapacity = 8 * kPageMessages;
    static constexpr int kMessagesPerSample = 2;
    static constexpr int kMaximumCapacity = 1 << 20;

    explicit IMidiQueueBase(int capacity = kMinimumCapacity) noexcept { Reallocate(capacity); }
    ~IMidiQueueBase() { std::free(mData); }
    IMidiQueueBase(const IMidiQueueBase&) = delete;
    IMidiQueueBase& operator=(const IMidiQueueBase&) = delete;

    // Inserts after every queued message whose offset is less than or equal to its own. Returns
    // false, and counts the message, when the storage is full and it had to be dropped.
    bool Add(const T& msg) noexcept {
        if (mBack == mCapacity) {
            if (mFront == 0) {
                ++mDropped;
                return false;
            }
            Compact();
        }
        int position = mBack;
        while (position > mFront && mData[position - 1].mOffset > msg.mOffset) --position;
        std::memmove(mData + position + 1, mData + position, static_cast<size_t>(mBack - position) * sizeof(T));
        mData[position] = msg;
        ++mBack;
        return true;
    }

    bool Empty() const noexcept { return mFront == mBack; }
    int ToDo() const noexcept { return mBack - mFront; }
    int GetSize() const noexcept { return mCapacity; }
    // Messages dropped because the queue was full, since it was made.
    long Dropped() const noexcept { return mDropped; }
    const T& Peek() const noexcept { return mData[mFront]; }
    void Remove() noexcept {
        if (mFront < mBack) ++mFront;
    }
    void Clear() noexcept { mFront = mBack = 0; }

    // Moves the waiting messages to the start of the storage.
    void Compact() noexcept {
        if (mFront == 0) return;
        std::memmove(mData, mData + mFront, static_cast<size_t>(mBack - mFront) * sizeof(T));
        mBack -= mFront;
        mFront = 0;
    }

    // Closes the gap and makes every waiting offset relative to a point `frames` samples later.
    void Flush(int frames) noexcept {
        Compact();
        for (int i = 0; i < mBack; ++i) mData[i].mOffset -= frames;
    }

    // The room a queue has for blocks of `blockSize` samples, in whole pages.
    static int CapacityFor(int blockSize) noexcept {
        const int64_t wanted = std::clamp<int64_t>(int64_t{kMessagesPerSample} * std::max(blockSize, 0),
                                                   kMinimumCapacity, kMaximumCapacity);
        return RoundUpToPages(static_cast<int>(wanted));
    }

    // Sizes the storage for blocks of `blockSize` samples; outside processing only, as it may
    // allocate. More waiting messages than that keep the room they need; the old storage stays
    // when the new cannot be had.
    void Resize(int blockSize) noexcept {
        Compact();
        const int needed = std::max(CapacityFor(blockSize), RoundUpToPages(mBack));
        if (needed != mCapacity) Reallocate(needed);
    }

private:
    static int RoundUpToPages(int count) noexcept {
        if (count < 1) count = 1;
        return (count + kPageMessages - 1) / kPageMessages * kPageMessages;
    }

    bool Reallocate(int capacity) noexcept {
        if (capacity < mBack) return false;
        void* grown = std::realloc(mData, static_cast<size_t>(capacity > 0 ? capacity : 1) * sizeof(T));
        if (!grown) return false;
        mData = static_cast<T*>(grown);
        mCapacity = capacity;
        return true;
    }

    T* mData = nullptr;
    int mCapacity = 0;
    int mFront = 0;
    int mBack = 0;
    long mDropped = 0;
};

using IMidiQueue = IMidiQueueBase<IMidiMsg>;

}  // namespace iplug
