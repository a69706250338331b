#pragma once
// A time-ordered queue of MIDI messages for one thread. Messages are kept sorted by offset, equal
// offsets in arrival order. Storage grows in whole steps only when a block brings more messages
// than it holds; allocation failure drops the message instead of throwing.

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
    static constexpr int kDefaultCapacity = kPageBytes / static_cast<int>(sizeof(T));

    explicit IMidiQueueBase(int capacity = kDefaultCapacity) noexcept : mGrowthStep(kDefaultCapacity) {
        Reallocate(capacity);
    }
    ~IMidiQueueBase() { std::free(mData); }
    IMidiQueueBase(const IMidiQueueBase&) = delete;
    IMidiQueueBase& operator=(const IMidiQueueBase&) = delete;

    // Inserts after every queued message whose offset is less than or equal to its own.
    // Returns false when the message had to be dropped.
    bool Add(const T& msg) noexcept {
        if (mBack == mCapacity) {
            if (mFront > 0) {
                Compact();
            } else if (mGrowthStep <= 0 || !Reallocate((mCapacity / mGrowthStep + 1) * mGrowthStep)) {
                return false;
            }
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
    int GrowthStep() const noexcept { return mGrowthStep; }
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

    // Sizes the storage for a block of `blockSize` messages, rounded up to whole pages; more
    // waiting messages than that keep the storage they need. Keeps the old storage on failure.
    void Resize(int blockSize) noexcept {
        Compact();
        const int step = RoundUpToPages(blockSize);
        mGrowthStep = step;
        const int needed = mBack > step ? RoundUpToStep(mBack, step) : step;
        if (needed != mCapacity) Reallocate(needed);
    }

private:
    static int RoundUpToPages(int count) noexcept {
        if (count < 1) count = 1;
        return RoundUpToStep(count, kDefaultCapacity);
    }
    static int RoundUpToStep(int count, int step) noexcept { return (count + step - 1) / step * step; }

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
    int mGrowthStep;
    int mFront = 0;
    int mBack = 0;
};

using IMidiQueue = IMidiQueueBase<IMidiMsg>;

}  // namespace iplug
