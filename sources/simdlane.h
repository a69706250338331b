#pragma once
// Four doubles side by side, for the sample loop's work across voices or across samples. Every
// operation works on each element alone with the arithmetic a single double would see, so results
// are the same to the bit whichever instruction set the loop is built for.

#include <cstring>

// A vector passed between two functions built for different instruction sets (the sample loop has
// an AVX2 build and a plain one) would be passed differently by each: only the always-inlined
// functions marked RZ_LANE_INLINE may take or return one. (The build silences the compiler's
// note about such passing, -Wno-psabi, because it cannot tell inlined helpers apart.)

constexpr int kLaneWidth = 4;
typedef double Lane __attribute__((vector_size(kLaneWidth * sizeof(double))));
typedef long long LaneMask __attribute__((vector_size(kLaneWidth * sizeof(long long))));

#define RZ_LANE_INLINE inline __attribute__((always_inline))

// Lanes are read and written at any double's alignment. Through this type, not through memcpy: a
// vector of doubles may alias only doubles, while memcpy may alias anything, and after each copy
// the compiler would load every other value of the loop again.
typedef double UnalignedLane __attribute__((vector_size(kLaneWidth * sizeof(double)), aligned(sizeof(double))));

RZ_LANE_INLINE Lane loadLane(const double* p) noexcept { return *reinterpret_cast<const UnalignedLane*>(p); }

RZ_LANE_INLINE void storeLane(double* p, Lane v) noexcept { *reinterpret_cast<UnalignedLane*>(p) = v; }

RZ_LANE_INLINE LaneMask loadMask(const long long* p) noexcept {
    LaneMask m;
    std::memcpy(&m, p, sizeof m);
    return m;
}

RZ_LANE_INLINE Lane broadcast(double x) noexcept { return Lane{x, x, x, x}; }

// Four values into one vector. (Built through memory: the compiler would take a braced vector
// built in a function without AVX for one read before it is written, and warn.)
RZ_LANE_INLINE Lane laneOf(double a, double b, double c, double d) noexcept {
    const double values[kLaneWidth] = {a, b, c, d};
    return loadLane(values);
}

// Elements of `a` where the mask is set, of `b` elsewhere.
RZ_LANE_INLINE Lane select(LaneMask mask, Lane a, Lane b) noexcept { return mask ? a : b; }

RZ_LANE_INLINE bool any(LaneMask mask) noexcept { return (mask[0] | mask[1] | mask[2] | mask[3]) != 0; }

// Bit k set where element k of the mask is.
RZ_LANE_INLINE int bitsOf(LaneMask mask) noexcept {
    int bits = 0;
    for (int k = 0; k < kLaneWidth; ++k) bits |= (mask[k] != 0) << k;
    return bits;
}

// Elements of the two vectors side by side, chosen by index: 0..3 from `a`, 4..7 from `b`. Each
// compiler spells it its own way.
#if defined(__clang__)
#define RZ_LANE_SHUFFLE(a, b, i, j, k, l) __builtin_shufflevector(a, b, i, j, k, l)
#else
#define RZ_LANE_SHUFFLE(a, b, i, j, k, l) __builtin_shuffle(a, b, LaneMask{i, j, k, l})
#endif

// Four vectors of four as a 4 x 4 matrix, transposed in place: element k of vector j becomes
// element j of vector k. Only moves values.
RZ_LANE_INLINE void transpose(Lane (&m)[kLaneWidth]) noexcept {
    const Lane low01 = RZ_LANE_SHUFFLE(m[0], m[1], 0, 4, 2, 6);
    const Lane high01 = RZ_LANE_SHUFFLE(m[0], m[1], 1, 5, 3, 7);
    const Lane low23 = RZ_LANE_SHUFFLE(m[2], m[3], 0, 4, 2, 6);
    const Lane high23 = RZ_LANE_SHUFFLE(m[2], m[3], 1, 5, 3, 7);
    m[0] = RZ_LANE_SHUFFLE(low01, low23, 0, 1, 4, 5);
    m[1] = RZ_LANE_SHUFFLE(high01, high23, 0, 1, 4, 5);
    m[2] = RZ_LANE_SHUFFLE(low01, low23, 2, 3, 6, 7);
    m[3] = RZ_LANE_SHUFFLE(high01, high23, 2, 3, 6, 7);
}
