/*
 * Gives one object the buses and processor defaults for a plug-in whose component and controller
 * are the same object. The add methods create buses and keep them in four lists, one per media
 * type and direction. Host calls look them up through getBusList and getBus, which return null for
 * any unknown type, direction or index, so each caller answers kInvalidArgument or zero instead of
 * reading past a list. The other processor calls answer with fixed defaults: 32-bit samples only,
 * no latency, no tail and no process-context needs. process, setProcessing and the state pair
 * report kNotImplemented until a derived class overrides them. terminate drops all buses.
 */
#include "singlecomponenteffect.h"

namespace Steinberg {
namespace Vst {

namespace {

// The list takes over the reference the new bus was born with; the caller keeps a plain pointer
// for further set-up while the bus lives in the list.
template <class BusKind>
BusKind* appendBus(BusList& list, BusKind* bus) {
    // The false adopts the reference the bus was born with without adding one. The list then holds
    // the only reference, and clearing the list frees the bus.
    list.push_back(IPtr<Bus>(bus, false));
    return bus;
}

// The negative test comes first, so a negative index is never cast to a huge size_t.
bool isValidIndex(const BusList& list, int32 index) { return index >= 0 && static_cast<size_t>(index) < list.size(); }

}  // namespace

SingleComponentEffect::SingleComponentEffect()
    : processSetup{ProcessModes::kRealtime, kSample32, 0, 0.0},
      audioInputs(kAudio, kInput),
      audioOutputs(kAudio, kOutput),
      eventInputs(kEvent, kInput),
      eventOutputs(kEvent, kOutput) {}

SingleComponentEffect::~SingleComponentEffect() = default;

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arrangement, BusType busType,
                                               int32 flags) {
    // A bus's index is its position in add order; the host addresses it by that index.
    return appendBus(audioInputs, new AudioBus(name, busType, flags, arrangement));
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arrangement, BusType busType,
                                                int32 flags) {
    return appendBus(audioOutputs, new AudioBus(name, busType, flags, arrangement));
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags) {
    return appendBus(eventInputs, new EventBus(name, busType, flags, channels));
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels, BusType busType, int32 flags) {
    return appendBus(eventOutputs, new EventBus(name, busType, flags, channels));
}

tresult SingleComponentEffect::removeAudioBusses() {
    // Clearing a list frees its buses, so pointers returned by the add methods are no longer valid
    // afterwards.
    audioInputs.clear();
    audioOutputs.clear();
    return kResultOk;
}

tresult SingleComponentEffect::removeEventBusses() {
    eventInputs.clear();
    eventOutputs.clear();
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context) {
    return EditControllerEx1::initialize(context);
}

// Buses go with the host context: a later initialize builds them afresh.
tresult PLUGIN_API SingleComponentEffect::terminate() {
    // The buses are cleared before the base terminate runs.
    removeAudioBusses();
    removeEventBusses();
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID /*classId*/) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode /*mode*/) { return kNotImplemented; }

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir) {
    const BusList* list = getBusList(type, dir);
    // An unknown type or direction counts as zero buses rather than an error.
    return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) {
    Bus* bus = getBus(type, dir, index);
    if (!bus) return kInvalidArgument;
    // Media type and direction are copied from the request, which the lookup has already matched.
    info.mediaType = type;
    info.direction = dir;
    return bus->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo& /*inInfo*/, RoutingInfo& /*outInfo*/) {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
    Bus* bus = getBus(type, dir, index);
    if (!bus) return kInvalidArgument;
    // A bus index that exists is enough; the state is stored without further checks.
    bus->setActive(state);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool /*state*/) { return kResultOk; }

tresult PLUGIN_API SingleComponentEffect::setState(IBStream* /*state*/) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::getState(IBStream* /*state*/) { return kNotImplemented; }

// By default a host may only restate the audio buses that exist, each with any arrangement.
tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                             SpeakerArrangement* outputs, int32 numOuts) {
    // A null array only matters when its count is above zero. Negative counts are refused here,
    // before the size_t casts below.
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return kInvalidArgument;
    // The counts must match exactly. With one input and one output bus, a host offering two
    // outputs gets kResultFalse and no arrangement changes, since this check comes before any
    // setArrangement.
    if (static_cast<size_t>(numIns) != audioInputs.size() || static_cast<size_t>(numOuts) != audioOutputs.size())
        return kResultFalse;
    // The count check guarantees that every index here names an existing audio bus.
    for (int32 i = 0; i < numIns; ++i) getAudioBus(kInput, i)->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i) getAudioBus(kOutput, i)->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arrangement) {
    AudioBus* bus = getAudioBus(dir, index);
    if (!bus) return kInvalidArgument;
    arrangement = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples() { return 0; }

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup) {
    // This calls the virtual canProcessSampleSize, so a derived class that accepts 64-bit samples
    // also lets such a setup be stored here.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool /*state*/) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::process(ProcessData& /*data*/) { return kNotImplemented; }

uint32 PLUGIN_API SingleComponentEffect::getTailSamples() { return kNoTail; }

uint32 PLUGIN_API SingleComponentEffect::getProcessContextRequirements() { return 0; }

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir) {
    // Any direction value other than input or output gives null.
    if (dir != kInput && dir != kOutput) return nullptr;
    const bool input = dir == kInput;
    if (type == kAudio) return input ? &audioInputs : &audioOutputs;
    if (type == kEvent) return input ? &eventInputs : &eventOutputs;
    return nullptr;
}

Bus* SingleComponentEffect::getBus(MediaType type, BusDirection dir, int32 index) {
    BusList* list = getBusList(type, dir);
    if (!list || !isValidIndex(*list, index)) return nullptr;
    // The caller gets a plain pointer with no reference added, valid only while the bus stays in
    // its list.
    return list->at(static_cast<size_t>(index)).get();
}

AudioBus* SingleComponentEffect::getAudioBus(BusDirection dir, int32 index) {
    // The downcast relies on the add methods putting only AudioBus objects into the audio lists.
    return static_cast<AudioBus*>(getBus(kAudio, dir, index));
}

}  // namespace Vst
}  // namespace Steinberg
