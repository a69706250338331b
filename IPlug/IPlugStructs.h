#pragma once
// Byte chunks for state and programs, and the program record.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "heapbuf.h"

namespace iplug {

// A growable byte buffer with little-endian puts and gets. Every get checks that its bytes are
// there and answers the next read position, or -1 (leaving the output untouched) when they are not.
class IByteChunk {
public:
    static constexpr int kGranularity = 4096;

    IByteChunk() noexcept : mBytes(kGranularity) {}

    int PutBytes(const void* data, int size) noexcept {
        const int oldSize = Size();
        if (size <= 0) return oldSize;
        if (!mBytes.Resize(oldSize + size)) return oldSize;
        std::memcpy(mBytes.Get() + oldSize, data, static_cast<size_t>(size));
        return Size();
    }

    template <typename T>
    int Put(const T* value) noexcept {
        static_assert(std::is_trivially_copyable<T>::value, "only plain values are put");
        return PutBytes(value, static_cast<int>(sizeof(T)));
    }

    // An int32 length, then the bytes without a terminator.
    int PutStr(const char* text) noexcept {
        const int32_t length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
        Put(&length);
        return PutBytes(text, length);
    }

    int GetBytes(void* out, int size, int startPos) const noexcept {
        if (!Available(startPos, size)) return -1;
        if (size > 0) std::memcpy(out, mBytes.Get() + startPos, static_cast<size_t>(size));
        return startPos + size;
    }

    template <typename T>
    int Get(T* value, int startPos) const noexcept {
        static_assert(std::is_trivially_copyable<T>::value, "only plain values are read");
        return GetBytes(value, static_cast<int>(sizeof(T)), startPos);
    }

    // Reads a string written by PutStr into any string type with Set(const char*, int length).
    template <typename String>
    int GetStr(String& out, int startPos) const {
        int32_t length = 0;
        const int textPos = Get(&length, startPos);
        if (textPos < 0 || length < 0 || !Available(textPos, length)) return -1;
        out.Set(reinterpret_cast<const char*>(mBytes.Get()) + textPos, length);
        return textPos + length;
    }

    // True when `size` bytes lie at `startPos` inside the chunk.
    bool Available(int startPos, int size) const noexcept {
        return startPos >= 0 && size >= 0 && static_cast<int64_t>(startPos) + size <= Size();
    }

    bool Resize(int size) noexcept { return mBytes.Resize(size); }
    bool Reserve(int size) noexcept { return mBytes.Reserve(size); }
    void Clear() noexcept { mBytes.Resize(0); }
    int Size() const noexcept { return mBytes.GetSize(); }
    uint8_t* GetData() noexcept { return mBytes.Get(); }
    const uint8_t* GetData() const noexcept { return mBytes.Get(); }

    bool IsEqual(const IByteChunk& other) const noexcept {
        return Size() == other.Size() && (Size() == 0 || std::memcmp(GetData(), other.GetData(), Size()) == 0);
    }

private:
    WDL_TypedBuf<uint8_t> mBytes;
};

// One program: whether it was ever filled, its name, and its stored state chunk.
struct IPreset {
    static constexpr int kMaxNameLength = 255;
    bool mInitialized = false;
    char mName[kMaxNameLength + 1] = "empty";
    IByteChunk mChunk;

    // Longer names are cut to the field.
    void SetName(const char* name) noexcept {
        const char* text = name ? name : "";
        const size_t length = strnlen(text, kMaxNameLength);
        std::memmove(mName, text, length);
        mName[length] = '\0';
    }
};

// One key event: the virtual-key code, the typed text (UTF-8, up to four bytes and a terminator)
// and the modifiers held.
struct IKeyPress {
    int VK = 0;
    char utf8[5] = {};
    bool S = false;  // shift
    bool C = false;  // command (control on Linux)
    bool A = false;  // alt

    IKeyPress() = default;
    IKeyPress(const char* text, int virtualKey, bool shift = false, bool command = false, bool alt = false) noexcept
        : VK(virtualKey), S(shift), C(command), A(alt) {
        const size_t length = text ? strnlen(text, sizeof(utf8) - 1) : 0;
        if (length > 0) std::memcpy(utf8, text, length);
    }
};

}  // namespace iplug
