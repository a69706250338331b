/*
 * Turns one host process call into work for the processor model. Process runs transport, parameter
 * changes, incoming MIDI, audio and then outgoing MIDI and SysEx, in that order, so a block's
 * parameter and note changes are applied before its audio is rendered. Incoming host events become
 * three-byte MIDI messages, which are both processed and pushed to the editor's queue. Queued
 * outgoing messages are drained into host events at the end of the call. SetupProcessing sizes the
 * block and the MIDI output queue, and mProcessContext keeps the last transport the host sent.
 */
#include "IPlugVST3_ProcessorBase.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "IPlugDenormals.h"
#include "IPlugEditorDelegate.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug {
namespace {

// Host values 0..1 become 7-bit data bytes; a value outside that range is clamped, not wrapped.
uint8_t ToDataByte(double value) {
    // For example, 0.5 gives 63.5, truncated to 63. 1.0 gives 127. 1.5 gives 190, clamped to 127.
    // NaN gives 0.
    const double scaled = std::trunc(value * 127.0);
    return static_cast<uint8_t>(std::clamp(std::isnan(scaled) ? 0.0 : scaled, 0.0, 127.0));
}

// A host's quiet note-on, above 0 but below one 127th, plays at the softest velocity instead of
// turning into a note-off.
uint8_t NoteOnVelocity(float velocity) {
    const uint8_t byte = ToDataByte(velocity);
    // For example, a velocity of 0.005 scales to 0.635, truncates to 0 and is raised to 1.
    return byte == 0 && velocity > 0.0f ? 1 : byte;
}

// An event belongs to a sample of this block: offsets before it or past its end are put on its
// first or last sample.
int OffsetInBlock(int32 offset, int32 numSamples) { return std::clamp(offset, 0, std::max(numSamples - 1, 0)); }

// Hosts carry the channel in a 16-bit field; only the low nibble fits a status byte.
uint8_t StatusWithChannel(uint8_t status, int16 channel) { return static_cast<uint8_t>(status | (channel & 0x0F)); }

// A pitch outside 0..127 names no key; such an event is dropped rather than played as another one.
bool IsMidiKey(int16 pitch) { return pitch >= 0 && pitch <= 127; }

}  // namespace

IPlugVST3ProcessorBase::IPlugVST3ProcessorBase(const Config& config, IEditorDelegate& delegate)
    : IPlugProcessor(config), mDelegate(delegate) {}

bool IPlugVST3ProcessorBase::CanProcessSampleSize(int32 symbolicSampleSize) const {
    // Only 32-bit and 64-bit float buffers are accepted.
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64;
}

bool IPlugVST3ProcessorBase::CanProcessSampleRate(double sampleRate) {
    // Zero, negative and rates above kHighestSampleRate are refused.
    return sampleRate > 0.0 && sampleRate <= kHighestSampleRate;  // false for NaN too
}

bool IPlugVST3ProcessorBase::SetupProcessing(const ProcessSetup& setup, ProcessSetup& storedSetup) {
    // Without a positive block size no block could be rendered: the set-up in force stays.
    if (!CanProcessSampleSize(setup.symbolicSampleSize) || !CanProcessSampleRate(setup.sampleRate) ||
        setup.maxSamplesPerBlock <= 0)
        return false;
    try {
        storedSetup = setup;
        SetSampleRate(setup.sampleRate);
        SetBlockSize(setup.maxSamplesPerBlock);
        // The queue is sized from GetBlockSize() after SetBlockSize, so it follows the block size
        // the processor actually holds.
        mMidiOutputQueue.Resize(GetBlockSize());
        OnReset();  // builds the tables of a new sample rate
    } catch (const std::bad_alloc&) {
        return false;  // a block size or sample rate this machine cannot hold
    }
    return true;
}

bool IPlugVST3ProcessorBase::SetProcessing(bool processing) {
    // Only a stop resets state; a start leaves it as it is. The host is always told the call
    // succeeded.
    if (!processing) OnReset();
    return true;
}

void IPlugVST3ProcessorBase::Process(ProcessData& data, ProcessSetup& setup, const BusList& outputBuses,
                                     IPlugQueue<IMidiMsg>& fromEditor, IPlugQueue<IMidiMsg>& toEditor,
                                     IPlugQueue<SysExData>& sysExFromEditor, SysExData& sysExBuf) {
    (void)sysExFromEditor;  // this binding does not read SysEx from the editor
    // Denormal flushing is held for the whole call, covering the MIDI work as well as the audio.
    const ScopedFlushDenormals flushDenormals;
    // Transport comes first so that time info is current for everything that follows in the block.
    ProcessTransport(data, setup);
    ProcessParameterChanges(data, toEditor);
    if (DoesMIDIIn()) ProcessMidiIn(data, fromEditor, toEditor);
    // Buffers of another sample size than the one set up would be written past their end.
    if (CanProcessSampleSize(setup.symbolicSampleSize) && data.symbolicSampleSize == setup.symbolicSampleSize)
        ProcessAudio(data, setup, outputBuses);
    if (DoesMIDIOut()) {
        ProcessMidiOut(data);
        ProcessSysExOut(data, sysExBuf);
    }
}

void IPlugVST3ProcessorBase::ProcessTransport(ProcessData& data, const ProcessSetup& setup) {
    // A call without a context reuses the last one received, so the time info keeps its previous
    // values.
    if (data.processContext) mProcessContext = *data.processContext;
    const ProcessContext& context = mProcessContext;
    mTimeInfo.mSamplePos = (context.state & ProcessContext::kProjectTimeMusicValid)
                               ? static_cast<double>(context.projectTimeSamples)
                               : -1.0;
    mTimeInfo.mPPQPos = context.projectTimeMusic;
    mTimeInfo.mLastBar = context.barPositionMusic;
    mTimeInfo.mCycleStart = context.cycleStartMusic;
    mTimeInfo.mCycleEnd = context.cycleEndMusic;
    mTimeInfo.mTempo = context.tempo;
    mTimeInfo.mNumerator = context.timeSigNumerator;
    mTimeInfo.mDenominator = context.timeSigDenominator;
    mTimeInfo.mTransportIsRunning = (context.state & ProcessContext::kPlaying) != 0;
    mTimeInfo.mTransportLoopEnabled = (context.state & ProcessContext::kCycleActive) != 0;
    // The offline flag is refreshed on every block, so a change of process mode takes effect at
    // the next call.
    SetRenderingOffline(setup.processMode == kOffline);
}

IMidiMsg IPlugVST3ProcessorBase::ProxyToMidiMsg(ParamID id, double value, int offset) {
    // Proxy ids are laid out channel by channel: the quotient picks the channel (low nibble only)
    // and the remainder picks the controller. With kNumMIDIProxyControllers = N, index N + 7 gives
    // channel 1, controller 7.
    const int index = static_cast<int>(id - kMIDICCParamStartIndex);
    const uint8_t channel = static_cast<uint8_t>((index / kNumMIDIProxyControllers) & 0x0F);
    const int number = index % kNumMIDIProxyControllers;
    if (number == kProxyChannelPressure) return IMidiMsg(offset, 0xD0 | channel, ToDataByte(value), 0);
    if (number == kProxyPitchWheel) {
        // Value 0.5 maps to 0, then +8192, which is the centre. Value 1.0 maps to 8192, clamped to
        // 8191, giving 16383 (LSB 127, MSB 127). Value 0.0 maps to -8192, giving 0.
        const double scaled = std::isnan(value) ? 0.0 : std::trunc((value * 2.0 - 1.0) * 8192.0);
        const int wheel = static_cast<int>(std::clamp(scaled, -8192.0, 8191.0)) + 8192;
        // The data bytes are the low 7 bits followed by the high 7 bits, so 8192 becomes LSB 0,
        // MSB 64.
        return IMidiMsg(offset, 0xE0 | channel, static_cast<uint8_t>(wheel & 0x7F), static_cast<uint8_t>(wheel / 128));
    }
    return IMidiMsg(offset, 0xB0 | channel, static_cast<uint8_t>(number), ToDataByte(value));
}

void IPlugVST3ProcessorBase::ProcessParameterChanges(ProcessData& data, IPlugQueue<IMidiMsg>& toEditor) {
    IParameterChanges* changes = data.inputParameterChanges;
    if (!changes) return;
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue) continue;
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0.0;
        // Only the last point of a block counts.
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
        const ParamID id = queue->getParameterId();
        // Ids below kBypassParam index the model's parameters directly. Bypass counts as on above
        // half-way. Higher ids from kMIDICCParamStartIndex up are MIDI proxies.
        if (id < kBypassParam) {
            IParam* param = mDelegate.GetParam(static_cast<int>(id));
            if (!param) continue;
            param->SetNormalized(value);
            mDelegate.OnParamChange(static_cast<int>(id), kHost, offset);
        } else if (id == kBypassParam) {
            SetBypassed(value > 0.5);
        } else if (id >= kMIDICCParamStartIndex) {
            const IMidiMsg msg = ProxyToMidiMsg(id, value, OffsetInBlock(offset, data.numSamples));
            // A proxy message goes to the editor and is also played like incoming MIDI.
            toEditor.Push(msg);
            ProcessMidiMsg(msg);
        }
    }
}

void IPlugVST3ProcessorBase::ProcessMidiIn(ProcessData& data, IPlugQueue<IMidiMsg>& fromEditor,
                                           IPlugQueue<IMidiMsg>& toEditor) {
    if (IEventList* events = data.inputEvents) {
        const int32 count = events->getEventCount();
        for (int32 i = 0; i < count; ++i) {
            Event event{};
            if (events->getEvent(i, event) != kResultOk) continue;
            // Every event offset is clamped into the block before it becomes a message.
            const int offset = OffsetInBlock(event.sampleOffset, data.numSamples);
            IMidiMsg msg;
            switch (event.type) {
                case Event::kNoteOnEvent:
                    if (!IsMidiKey(event.noteOn.pitch)) continue;
                    msg = IMidiMsg(offset, StatusWithChannel(0x90, event.noteOn.channel),
                                   static_cast<uint8_t>(event.noteOn.pitch), NoteOnVelocity(event.noteOn.velocity));
                    break;
                case Event::kNoteOffEvent:
                    if (!IsMidiKey(event.noteOff.pitch)) continue;
                    msg = IMidiMsg(offset, StatusWithChannel(0x80, event.noteOff.channel),
                                   static_cast<uint8_t>(event.noteOff.pitch), 0);
                    break;
                case Event::kPolyPressureEvent:
                    if (!IsMidiKey(event.polyPressure.pitch)) continue;
                    msg = IMidiMsg(offset, StatusWithChannel(0xA0, event.polyPressure.channel),
                                   static_cast<uint8_t>(event.polyPressure.pitch),
                                   ToDataByte(event.polyPressure.pressure));
                    break;
                case Event::kDataEvent:
                    if (event.data.type == DataEvent::kMidiSysEx) {
                        // SysEx is handed on immediately and points at the host's bytes. It is not
                        // pushed to the editor, and the continue skips ProcessMidiMsg.
                        const ISysEx sysex{offset, static_cast<int32_t>(event.data.size), event.data.bytes};
                        ProcessSysEx(sysex);
                    }
                    continue;
                default:
                    continue;
            }
            ProcessMidiMsg(msg);
            toEditor.Push(msg);
        }
    }
    IMidiMsg msg;
    while (fromEditor.Pop(msg)) ProcessMidiMsg(msg);
}

void IPlugVST3ProcessorBase::ProcessAudio(ProcessData& data, const ProcessSetup& setup, const BusList& outputBuses) {
    const int nOutputChannels = MaxNChannels(kOutput);
    // Channels of buses the host does not pass this time must not keep last call's buffers.
    SetChannelConnections(kOutput, 0, nOutputChannels, false);
    int channelOffset = 0;
    // Channel ranges follow bus order: a stereo bus then a mono bus take channels 0-1 and then 2.
    for (int32 bus = 0; bus < data.numOutputs && data.outputs; ++bus) {
        AudioBusBuffers& buffers = data.outputs[bus];
        const int nChannels = std::max(buffers.numChannels, 0);
        // channelBuffers32 and channelBuffers64 share a union in the SDK, so the null test covers
        // either sample size. Buses beyond outputBuses, or inactive ones, stay unconnected, but
        // their buffers are still attached.
        const bool active = bus < static_cast<int32>(outputBuses.size()) && outputBuses[bus]->isActive() &&
                            buffers.channelBuffers64 != nullptr;
        SetChannelConnections(kOutput, channelOffset, nChannels, active);
        const bool doubles = setup.symbolicSampleSize == kSample64;
        AttachBuffers(kOutput, channelOffset, nChannels, doubles ? buffers.channelBuffers64 : nullptr,
                      doubles ? nullptr : buffers.channelBuffers32);
        channelOffset += nChannels;
    }
    ProcessBuffers(data.numSamples);
    // The bypass hook runs after the block has been rendered.
    if (GetBypassed()) OnBypassedBlock();
}

bool IPlugVST3ProcessorBase::MidiMsgToEvent(const IMidiMsg& msg, Event& event) {
    // The event is reset on every call, so no field of an earlier message carries over.
    event = Event{};
    event.busIndex = 0;
    event.sampleOffset = msg.mOffset;
    const int16 channel = static_cast<int16>(msg.Channel());
    // Every message other than a note becomes a legacy MIDI CC-out event. Poly pressure, program
    // change, aftertouch and pitch bend are marked by their special controller numbers.
    auto legacy = [&](uint8 controller, int value, int value2) {
        event.type = Event::kLegacyMIDICCOutEvent;
        event.midiCCOut.controlNumber = controller;
        event.midiCCOut.channel = static_cast<int8>(channel);
        event.midiCCOut.value = static_cast<int8>(value);
        event.midiCCOut.value2 = static_cast<int8>(value2);
    };
    switch (msg.StatusMsg()) {
        case IMidiMsg::kNoteOn:
            event.type = Event::kNoteOnEvent;
            event.noteOn.channel = channel;
            event.noteOn.pitch = static_cast<int16>(msg.mData1);
            event.noteOn.tuning = 0.f;
            // Velocity 127 maps to 1.0; 64 maps to about 0.504.
            event.noteOn.velocity = msg.mData2 / 127.f;
            return true;
        case IMidiMsg::kNoteOff:
            event.type = Event::kNoteOffEvent;
            event.noteOff.channel = channel;
            event.noteOff.pitch = static_cast<int16>(msg.mData1);
            event.noteOff.velocity = msg.mData2 / 127.f;
            return true;
        case IMidiMsg::kPolyAftertouch:
            legacy(kCtrlPolyPressure, msg.mData1, msg.mData2);
            return true;
        case IMidiMsg::kControlChange:
            legacy(msg.mData1, msg.mData2, 0);
            return true;
        case IMidiMsg::kProgramChange:
            legacy(kCtrlProgramChange, msg.mData1, 0);
            return true;
        case IMidiMsg::kChannelAftertouch:
            legacy(kAfterTouch, msg.mData1, msg.mData2);
            return true;
        case IMidiMsg::kPitchWheel:
            // The pitch wheel's LSB and MSB travel unchanged as value and value2.
            legacy(kPitchBend, msg.mData1, msg.mData2);
            return true;
        case IMidiMsg::kNone:
            break;
    }
    // kNone returns false, and the caller then drops the message.
    return false;
}

void IPlugVST3ProcessorBase::ProcessMidiOut(ProcessData& data) {
    if (!data.outputEvents) {
        // Nobody can receive these messages; keeping them would grow the queue without end.
        mMidiOutputQueue.Clear();
        return;
    }
    // Each message is removed whether or not it converted, so a message that cannot be converted
    // never blocks the queue.
    while (!mMidiOutputQueue.Empty()) {
        Event event;
        if (MidiMsgToEvent(mMidiOutputQueue.Peek(), event)) data.outputEvents->addEvent(event);
        mMidiOutputQueue.Remove();
    }
    mMidiOutputQueue.Flush(data.numSamples);
}

void IPlugVST3ProcessorBase::ProcessSysExOut(ProcessData& data, SysExData& sysExBuf) {
    // The transfer record keeps the bytes alive until the host has read the event.
    while (mSysExOutputQueue.Pop(sysExBuf)) {
        // Without an output list, each queued SysEx message is still popped, which empties the
        // queue, and then discarded.
        if (!data.outputEvents) continue;
        Event event{};
        event.busIndex = 0;
        event.sampleOffset = sysExBuf.mOffset;
        event.type = Event::kDataEvent;
        event.data.type = DataEvent::kMidiSysEx;
        event.data.size = static_cast<uint32>(sysExBuf.mSize);
        event.data.bytes = sysExBuf.mData;
        data.outputEvents->addEvent(event);
    }
}

}  // namespace iplug
