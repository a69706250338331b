#pragma once
// Short MIDI messages and SysEx records as they travel between the host, the processor and the editor.

#include <cstdint>
#include <cstring>

namespace iplug {

// One short MIDI message positioned inside the block it arrived in.
struct IMidiMsg {
    enum EStatusMsg {
        kNone = 0,
        kNoteOff = 8,
        kNoteOn = 9,
        kPolyAftertouch = 10,
        kControlChange = 11,
        kProgramChange = 12,
        kChannelAftertouch = 13,
        kPitchWheel = 14,
    };

    int32_t mOffset = 0;  // samples from the first sample of the block
    uint8_t mStatus = 0;
    uint8_t mData1 = 0;
    uint8_t mData2 = 0;

    IMidiMsg() = default;
    IMidiMsg(int offset, uint8_t status, uint8_t data1, uint8_t data2) noexcept
        : mOffset(offset), mStatus(status), mData1(data1), mData2(data2) {}

    // Channel-voice statuses only: system messages and running-status bytes have no kind.
    EStatusMsg StatusMsg() const noexcept {
        if (mStatus < 0x80 || mStatus >= 0xF0) return kNone;
        return static_cast<EStatusMsg>(mStatus >> 4);
    }
    int Channel() const noexcept { return mStatus & 0x0F; }
    int NoteNumber() const noexcept {
        const EStatusMsg kind = StatusMsg();
        return (kind == kNoteOff || kind == kNoteOn || kind == kPolyAftertouch) ? mData1 : -1;
    }
    int Velocity() const noexcept {
        const EStatusMsg kind = StatusMsg();
        return (kind == kNoteOff || kind == kNoteOn) ? mData2 : -1;
    }
    int Program() const noexcept { return StatusMsg() == kProgramChange ? mData1 : -1; }
    int ControlChangeIdx() const noexcept { return mData1; }
    double ControlChange() const noexcept { return mData2 / 127.0; }
    // -1 .. 8191/8192, centre 0.
    double PitchWheel() const noexcept {
        if (StatusMsg() != kPitchWheel) return 0.0;
        return ((mData2 * 128 + mData1) - 8192) / 8192.0;
    }

    // Name of a controller number 0..127 as hosts show it; "" outside that range.
    static const char* CCNameStr(int controller) noexcept;
};

// A SysEx message whose bytes belong to someone else.
struct ISysEx {
    int32_t mOffset = 0;
    int32_t mSize = 0;
    const uint8_t* mData = nullptr;
};

// The copyable form of a SysEx message for the queues between threads.
struct SysExData {
    static constexpr int kMaxBytes = 512;
    int32_t mOffset = 0;
    int32_t mSize = 0;
    uint8_t mData[kMaxBytes] = {};

    SysExData() = default;
    // A message that does not fit is carried with size 0.
    SysExData(int offset, int size, const void* data) noexcept : mOffset(offset) {
        if (size > 0 && size <= kMaxBytes && data) {
            mSize = size;
            std::memcpy(mData, data, static_cast<size_t>(size));
        }
    }
};

}  // namespace iplug
