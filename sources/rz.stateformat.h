#pragma once
// The layout of the instrument's state chunk: "RZ_1.0.0", the current program's index and name,
// then every parameter's real value as a double; older states hold the values alone. The plug-in,
// its program and bank files and the renderer all read and write states through here; it depends
// on nothing else, so tools link it alone.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rzstate {

constexpr char versionMagic[] = "RZ_1.0.0";
constexpr int kTagBytes = sizeof versionMagic - 1;
constexpr int kStateValues = 53;  // one per parameter, in index order
constexpr int kValueBytes = 8;
constexpr int kValuesBytes = kStateValues * kValueBytes;

enum class StateCheck {
    kComplete,
    kCutShort,            // the chunk ends before the state does
    kNegativeNameLength,  // a tagged header that no writer of ours makes
};

// Where the parts of one state lie in a chunk.
struct StateLayout {
    bool tagged = false;
    int32_t program = 0;         // tagged states only
    const char* name = nullptr;  // tagged states only; not terminated
    int32_t nameLength = 0;
    int valuesStart = 0;
    int end = 0;  // just after the last value
};

// True when the chunk holds the tag at `pos`.
bool isNewVersion_1_0_0(const uint8_t* bytes, int size, int pos);

// Finds the parts of the state at `pos` of a chunk of `size` bytes; anything but kComplete leaves
// no usable layout.
StateCheck ReadStateLayout(const uint8_t* bytes, int size, int pos, StateLayout& out);

inline double ValueAt(const uint8_t* bytes, const StateLayout& layout, int index) {
    double value = 0.0;
    std::memcpy(&value, bytes + layout.valuesStart + kValueBytes * index, sizeof value);
    return value;
}

// Writes a tagged state through `put(const void* data, int size)`; values in processor byte order,
// as every chunk field is stored.
template <typename PutBytes>
void WriteState(PutBytes&& put, int32_t program, const char* name, const double (&values)[kStateValues]) {
    const int32_t nameLength = name ? static_cast<int32_t>(std::strlen(name)) : 0;
    put(versionMagic, kTagBytes);
    put(&program, static_cast<int>(sizeof program));
    put(&nameLength, static_cast<int>(sizeof nameLength));
    put(name, nameLength);
    put(values, kValuesBytes);
}

}  // namespace rzstate
