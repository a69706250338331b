#pragma once
// WDL_TypedBuf: a growable array of plain values whose storage grows in whole multiples of a
// granularity (in bytes) and never shrinks, so that refilling a buffer of similar size reuses it.

#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename T>
class WDL_TypedBuf {
    static_assert(std::is_trivially_copyable<T>::value, "WDL_TypedBuf holds plain values");

public:
    explicit WDL_TypedBuf(int granularityBytes = 4096) noexcept
        : mGranularity(granularityBytes > 0 ? granularityBytes : 1) {}
    ~WDL_TypedBuf() { std::free(mData); }
    WDL_TypedBuf(const WDL_TypedBuf& other) noexcept : mGranularity(other.mGranularity) { *this = other; }
    WDL_TypedBuf& operator=(const WDL_TypedBuf& other) noexcept {
        if (this != &other && Resize(other.mSize) && other.mSize > 0)
            std::memcpy(mData, other.mData, static_cast<size_t>(other.mSize) * sizeof(T));
        return *this;
    }

    T* Get() const noexcept { return mData; }
    int GetSize() const noexcept { return mSize; }
    int GetCapacity() const noexcept { return mCapacity; }

    // Sets the element count. Returns false and keeps the old contents when memory runs out.
    bool Resize(int count) noexcept {
        if (count < 0) count = 0;
        if (count > mCapacity && !Reserve(count)) return false;
        mSize = count;
        return true;
    }

    // Makes room for `count` elements without changing the element count.
    bool Reserve(int count) noexcept {
        if (count <= mCapacity) return true;
        const size_t bytes = static_cast<size_t>(count) * sizeof(T);
        const size_t rounded = (bytes + mGranularity - 1) / mGranularity * mGranularity;
        void* grown = std::realloc(mData, rounded);
        if (!grown) return false;
        mData = static_cast<T*>(grown);
        mCapacity = static_cast<int>(rounded / sizeof(T));
        return true;
    }

private:
    T* mData = nullptr;
    int mSize = 0;
    int mCapacity = 0;
    size_t mGranularity;
};
