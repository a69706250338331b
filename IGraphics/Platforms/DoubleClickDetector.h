#pragma once
// X reports presses, not double-clicks: a second press of the same button soon after the first
// and close to it is one. A third press starts over, so a triple click is a double-click and a
// single press.

#include <cstdint>
#include <cstdlib>

namespace iplug {
namespace igraphics {

class DoubleClickDetector {
public:
    static constexpr unsigned long kMaxIntervalMs = 400;
    static constexpr int kMaxDistance = 4;  // window pixels either way

    // `time` is the event's server time in milliseconds, 32 bits that wrap.
    bool IsDoubleClick(unsigned long time, int x, int y, unsigned button) {
        const bool isDouble = mHasFirst && button == mButton && static_cast<uint32_t>(time - mTime) <= kMaxIntervalMs &&
                              std::abs(x - mX) <= kMaxDistance && std::abs(y - mY) <= kMaxDistance;
        mHasFirst = !isDouble;
        mTime = time;
        mX = x;
        mY = y;
        mButton = button;
        return isDouble;
    }

private:
    bool mHasFirst = false;
    unsigned long mTime = 0;
    int mX = 0;
    int mY = 0;
    unsigned mButton = 0;
};

}  // namespace igraphics
}  // namespace iplug
