#pragma once
// Flushes denormal numbers to zero for the life of a scope and restores the caller's
// floating-point state afterwards: a release tail decaying into silence must not slow the
// render down, and the host's own state must not change.

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define IPLUG_HAS_MXCSR 1
#endif

namespace iplug {

class ScopedFlushDenormals {
public:
#ifdef IPLUG_HAS_MXCSR
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    ScopedFlushDenormals() noexcept : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero); }
    ~ScopedFlushDenormals() { _mm_setcsr(mSaved); }

private:
    unsigned mSaved;
#else
    ScopedFlushDenormals() noexcept {}
#endif

public:
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;
};

}  // namespace iplug
