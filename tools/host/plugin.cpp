/*
 * Drives a VST 3 component and its edit controller through their lifetime. create takes a
 * component from the factory, and initialize finds the processor and sets up the controller.
 * setupProcessing builds the ProcessBuffers that notes, parameter changes and process() work on.
 * teardown undoes each step that the flags initialized, active, processing and separateController
 * record as reached, so each flag is left set only when the call it stands for succeeded. State
 * and bank bytes travel to and from the plug-in through memory streams.
 */
#include "host/plugin.h"

#include <cstring>

#include "IRZBankState.h"
#include "host/text.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/common/memorystream.h"

namespace rzhost {

using namespace Steinberg;

namespace {

constexpr int32 kSingleBits = 32;
constexpr int32 kDoubleBits = 64;

// The first result that was not kResultOk, keeping an earlier failure.
void keepFirstFailure(tresult& first, tresult result) {
    // A chain of calls therefore reports its earliest error. For example, starting at kResultOk,
    // then kResultFalse, then kInvalidArgument leaves kResultFalse.
    if (first == kResultOk) first = result;
}

Vst::SpeakerArrangement arrangementFor(int32 channels) {
    if (channels == 1) return Vst::SpeakerArr::kMono;
    if (channels == 2) return Vst::SpeakerArr::kStereo;
    // Any other count as that many speakers from the lowest bit up.
    return channels <= 0 ? Vst::SpeakerArr::kEmpty : (Vst::SpeakerArrangement(1) << channels) - 1;
}

// The bytes the call writes into a stream; none when it fails.
template <typename Call>
tresult writeThrough(std::vector<char>& bytes, Call call) {
    // The vector is cleared first, so a failing call leaves it empty rather than holding earlier
    // bytes.
    bytes.clear();
    // owned adopts the reference that new gives the stream, so the stream is released when the
    // IPtr leaves scope.
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    const tresult result = call(stream.get());
    if (result == kResultOk && stream->getSize() > 0)
        bytes.assign(stream->getData(), stream->getData() + stream->getSize());
    return result;
}

// The stream reads from a copy, so the plug-in can never touch the caller's bytes.
template <typename Call>
tresult readThrough(const std::vector<char>& bytes, Call call) {
    std::vector<char> copy = bytes;
    // The stream reads the bytes of `copy`, which stays alive as a local until the call returns.
    IPtr<MemoryStream> stream = owned(new MemoryStream(copy.data(), static_cast<TSize>(copy.size())));
    return call(stream.get());
}

// The bank interface sits on the component, which holds the programs.
IPtr<iplug::IRZBankState> bankStateOf(Vst::IComponent* component) {
    iplug::IRZBankState* bankState = nullptr;
    // A successful queryInterface hands over a reference, which owned then adopts. A kResultOk
    // with a null pointer is still treated as no interface.
    if (component->queryInterface(INLINE_UID_OF(iplug::IRZBankState), reinterpret_cast<void**>(&bankState)) !=
            kResultOk ||
        !bankState)
        return nullptr;
    return owned(bankState);
}

}  // namespace

// The handler is created with the Plugin and lives as long as it, so setComponentHandler without
// an argument always has one to give.
Plugin::Plugin() : componentHandler(owned(new ComponentHandler())) {}

Plugin::~Plugin() { teardown(); }

Status Plugin::open(const Factory& factory, int32 classIndex, const Setup& setup) {
    // Each step runs only while status is still a success, so status ends up naming the first call
    // that failed.
    Status status = create(factory, classIndex);
    if (status) status = checkResult("initialize", initialize(setup.hostContext));
    // A plug-in without a controller skips this step instead of failing with kNoInterface.
    if (status && controllerPart) status = checkResult("setComponentHandler", setComponentHandler());
    if (status && setup.arrangeBuses)
        status =
            checkResult("setBusArrangements", setBusArrangements({}, {arrangementFor(setup.arrangeOutputChannels)}));
    if (status) status = checkResult("setupProcessing", setupProcessing(setup.sampleRate, setup.maxBlock, setup.bits));
    if (status) status = checkResult("setActive(true)", setActive(true));
    if (status) {
        // kNotImplemented counts as success here, just as setProcessing records processing as
        // started for that answer.
        const tresult result = setProcessing(true);
        status = checkResult("setProcessing(true)", result == kNotImplemented ? kResultOk : result);
    }
    // teardown undoes only the steps whose flags were set and then clears every pointer, so a
    // failed open leaves the Plugin ready for another create.
    if (!status) teardown();
    return status;
}

Status Plugin::create(const Factory& factory, int32 classIndex) {
    // Any previous instance is torn down first, so create can be called on a Plugin that is
    // already in use.
    teardown();
    std::vector<ClassEntry> classes;
    if (Status status = factory.listClasses(classes); !status) return status;
    // For example, index 3 on a factory with 3 classes fails, and the message reports that count.
    if (classIndex < 0 || classIndex >= static_cast<int32>(classes.size()))
        return Status::failure("the factory has no class " + std::to_string(classIndex) + " (it has " +
                               std::to_string(classes.size()) + ")");
    void* obj = nullptr;
    // The instance is requested directly as IComponent, so obj already carries the reference that
    // owned adopts.
    const tresult result = factory.createInstance(classes[classIndex].cid, Vst::IComponent::iid.toTUID(), &obj);
    if (result != kResultOk || !obj)
        return Status::failure("createInstance of \"" + classes[classIndex].name + "\" failed: " + resultName(result));
    componentPart = owned(static_cast<Vst::IComponent*>(obj));
    // createController needs this factory again when the controller is a class of its own.
    factoryUsed = &factory;
    return Status::success();
}

Status Plugin::create(const Factory& factory, const std::string& className) {
    const int32 index = factory.findClass(className);
    if (index < 0) return Status::failure("the factory has no class named \"" + className + "\"");
    return create(factory, index);
}

tresult Plugin::initialize(FUnknown* hostContext) {
    if (!componentPart) return kNotInitialized;
    // The context keeps a reference until teardown releases it.
    context = hostContext;
    const tresult result = componentPart->initialize(hostContext);
    if (result != kResultOk) return result;
    // initialized is set before the processor and controller steps, so teardown still terminates a
    // component when either of those steps fails.
    initialized = true;
    // A null result means the component does not process audio, and initialize stops with
    // kNoInterface.
    processorPart = FUnknownPtr<Vst::IAudioProcessor>(componentPart);
    if (!processorPart) return kNoInterface;
    return createController(hostContext);
}

tresult Plugin::createController(FUnknown* hostContext) {
    TUID controllerClass{};
    if (componentPart->getControllerClassId(controllerClass) != kResultOk) {
        // A single-component plug-in: the controller is the same object, or there is none.
        controllerPart = FUnknownPtr<Vst::IEditController>(componentPart);
        return kResultOk;
    }
    if (!factoryUsed) return kNotInitialized;
    void* obj = nullptr;
    const tresult created = factoryUsed->createInstance(controllerClass, Vst::IEditController::iid.toTUID(), &obj);
    // A kResultOk that brings no object is reported as kNoInterface, so the caller never sees
    // success without a controller.
    if (created != kResultOk || !obj) return created != kResultOk ? created : kNoInterface;
    controllerPart = owned(static_cast<Vst::IEditController*>(obj));
    separateController = true;
    const tresult result = controllerPart->initialize(hostContext);
    // A controller that fails its own initialize is released without terminate and the flag is
    // cleared, so teardown will not terminate it.
    if (result != kResultOk) {
        controllerPart = nullptr;
        separateController = false;
        return result;
    }
    return connectParts();
}

tresult Plugin::connectParts() {
    componentConnection = FUnknownPtr<Vst::IConnectionPoint>(componentPart);
    controllerConnection = FUnknownPtr<Vst::IConnectionPoint>(controllerPart);
    // Both parts must offer IConnectionPoint. If either lacks it, neither pointer is kept, and
    // disconnectParts has nothing to undo.
    if (!componentConnection || !controllerConnection) {
        componentConnection = nullptr;
        controllerConnection = nullptr;
        return kResultOk;  // parts that cannot talk to each other need no connection
    }
    tresult result = componentConnection->connect(controllerConnection);
    // The second direction is connected even when the first fails, and result keeps the first
    // failure.
    keepFirstFailure(result, controllerConnection->connect(componentConnection));
    // A separate controller learns the component's state as a DAW tells it after loading.
    std::vector<char> state;
    // If getState fails, the controller gets no state, yet the connection still returns the
    // connect result.
    if (result == kResultOk && getState(state) == kResultOk) {
        IPtr<MemoryStream> stream = owned(new MemoryStream(state.data(), static_cast<TSize>(state.size())));
        result = controllerPart->setComponentState(stream);
    }
    return result;
}

void Plugin::disconnectParts() {
    if (componentConnection && controllerConnection) {
        // Both directions are undone, mirroring connectParts, and their results are not used.
        componentConnection->disconnect(controllerConnection);
        controllerConnection->disconnect(componentConnection);
    }
    componentConnection = nullptr;
    controllerConnection = nullptr;
}

tresult Plugin::setComponentHandler(Vst::IComponentHandler* handler) {
    if (!controllerPart) return kNoInterface;
    // A null handler stands for this Plugin's own recording handler.
    return controllerPart->setComponentHandler(handler ? handler : componentHandler.get());
}

tresult Plugin::setBusArrangements(std::vector<Vst::SpeakerArrangement> inputs,
                                   std::vector<Vst::SpeakerArrangement> outputs) {
    if (!processorPart) return kNotInitialized;
    // An empty list passes a count of 0, as open does for the inputs.
    return processorPart->setBusArrangements(inputs.data(), static_cast<int32>(inputs.size()), outputs.data(),
                                             static_cast<int32>(outputs.size()));
}

tresult Plugin::setupProcessing(double sampleRate, int32 maxBlock, int32 bits, int32 bufferFrames, int32 processMode) {
    if (!processorPart) return kNotInitialized;
    // Sizes are checked before the plug-in sees the setup; a maxBlock of 0 is accepted.
    if ((bits != kSingleBits && bits != kDoubleBits) || maxBlock < 0 || bufferFrames < 0) return kInvalidArgument;
    const auto sampleSize = bits == kDoubleBits ? Vst::kSample64 : Vst::kSample32;
    Vst::ProcessSetup setup{processMode, sampleSize, maxBlock, sampleRate};
    const tresult result = processorPart->setupProcessing(setup);
    if (result != kResultOk) return result;

    Vst::BusInfo bus{};
    // Only the first audio output bus is sized. Without one, the buffers have zero channels but
    // still run blocks.
    const bool hasOutput = componentPart->getBusCount(Vst::kAudio, Vst::kOutput) > 0 &&
                           componentPart->getBusInfo(Vst::kAudio, Vst::kOutput, 0, bus) == kResultOk;
    const int32 channels = hasOutput ? bus.channelCount : 0;
    // Each successful call rebuilds the buffers and drops anything queued before. For example,
    // maxBlock 512 with bufferFrames 0 gives 512-frame buffers, while bufferFrames 1024 lets
    // process(1024) through although the plug-in was told 512.
    processBuffers =
        std::make_unique<ProcessBuffers>(channels, bufferFrames > 0 ? bufferFrames : maxBlock, sampleSize, sampleRate);
    // The ProcessBuffers constructor sets kRealtime, which this line overwrites with the requested
    // mode.
    processBuffers->data().processMode = processMode;
    return kResultOk;
}

tresult Plugin::setActive(bool state) {
    if (!componentPart) return kNotInitialized;
    const tresult result = componentPart->setActive(state);
    // The flag follows only a successful answer, so teardown deactivates only a component that
    // accepted activation.
    if (result == kResultOk) active = state;
    return result;
}

tresult Plugin::setProcessing(bool state) {
    if (!processorPart) return kNotInitialized;
    const tresult result = processorPart->setProcessing(state);
    // A plug-in that has nothing to do when processing starts may answer kNotImplemented.
    if (result == kResultOk || result == kNotImplemented) processing = state;
    return result;
}

tresult Plugin::noteOn(int32 sampleOffset, int16 pitch, float velocity, int16 channel) {
    if (!processBuffers) return kNotInitialized;
    // The note joins the input events of the next block, and endBlock empties that list after
    // process.
    return processBuffers->inputEvents().addNoteOn(sampleOffset, pitch, velocity, channel);
}

tresult Plugin::noteOff(int32 sampleOffset, int16 pitch, float velocity, int16 channel) {
    if (!processBuffers) return kNotInitialized;
    return processBuffers->inputEvents().addNoteOff(sampleOffset, pitch, velocity, channel);
}

tresult Plugin::parameterChange(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value) {
    if (!processBuffers) return kNotInitialized;
    return processBuffers->inputChanges().addChange(id, sampleOffset, value);
}

tresult Plugin::process(int32 frames) {
    if (!processorPart || !processBuffers) return kNotInitialized;
    // beginBlock returns null for a negative block or one longer than the buffers. Otherwise it
    // zeroes the output and clears the output events and changes.
    Vst::ProcessData* data = processBuffers->beginBlock(frames);
    if (!data) return kInvalidArgument;
    const tresult result = processorPart->process(*data);
    // endBlock runs whatever process returned, so queued input is used once and time moves on even
    // after a failed block.
    processBuffers->endBlock();
    return result;
}

int32 Plugin::outputChannelCount() const { return processBuffers ? processBuffers->channelCount() : 0; }

double Plugin::output(int32 channel, int32 frame) const {
    return processBuffers ? processBuffers->sample(channel, frame) : 0.0;
}

std::vector<double> Plugin::outputChannel(int32 channel) const {
    return processBuffers ? processBuffers->channel(channel) : std::vector<double>();
}

tresult Plugin::getState(std::vector<char>& state) {
    // The vector is cleared before the component check, so every failure leaves it empty.
    state.clear();
    if (!componentPart) return kNotInitialized;
    return writeThrough(state, [&](IBStream* stream) { return componentPart->getState(stream); });
}

tresult Plugin::setState(const std::vector<char>& state) {
    if (!componentPart) return kNotInitialized;
    return readThrough(state, [&](IBStream* stream) {
        tresult result = componentPart->setState(stream);
        if (result == kResultOk && separateController) {
            // The same stream is rewound so that the controller reads the very bytes the component
            // just read.
            stream->seek(0, IBStream::kIBSeekSet, nullptr);
            result = controllerPart->setComponentState(stream);
        }
        return result;
    });
}

tresult Plugin::getBank(std::vector<char>& bank) {
    bank.clear();
    if (!componentPart) return kNotInitialized;
    // The interface is queried on each call and released when the IPtr leaves scope.
    const IPtr<iplug::IRZBankState> bankState = bankStateOf(componentPart);
    if (!bankState) return kNoInterface;
    return writeThrough(bank, [&](IBStream* stream) { return bankState->getBank(stream); });
}

tresult Plugin::setBank(const std::vector<char>& bank) {
    if (!componentPart) return kNotInitialized;
    const IPtr<iplug::IRZBankState> bankState = bankStateOf(componentPart);
    if (!bankState) return kNoInterface;
    return readThrough(bank, [&](IBStream* stream) { return bankState->setBank(stream); });
}

int32 Plugin::parameterCount() const { return controllerPart ? controllerPart->getParameterCount() : 0; }

tresult Plugin::parameterInfo(int32 index, Vst::ParameterInfo& info) const {
    return controllerPart ? controllerPart->getParameterInfo(index, info) : kNoInterface;
}

Vst::ParamValue Plugin::getParamNormalized(Vst::ParamID id) const {
    return controllerPart ? controllerPart->getParamNormalized(id) : 0.0;
}

tresult Plugin::setParamNormalized(Vst::ParamID id, Vst::ParamValue value) {
    return controllerPart ? controllerPart->setParamNormalized(id, value) : kNoInterface;
}

tresult Plugin::programName(Vst::ProgramListID list, int32 index, std::string& name) const {
    name.clear();
    // FUnknownPtr of an empty controller is null, so a plug-in without a controller answers
    // kNoInterface.
    FUnknownPtr<Vst::IUnitInfo> units(controllerPart);
    if (!units) return kNoInterface;
    Vst::String128 text{};
    const tresult result = units->getProgramName(list, index, text);
    // The array length in characters, 128, is passed along with the text.
    if (result == kResultOk) name = toUtf8(text, sizeof(text) / sizeof(text[0]));
    return result;
}

tresult Plugin::midiControllerAssignment(int32 bus, int16 channel, Vst::CtrlNumber controllerNumber,
                                         Vst::ParamID& id) const {
    FUnknownPtr<Vst::IMidiMapping> mapping(controllerPart);
    if (!mapping) return kNoInterface;
    return mapping->getMidiControllerAssignment(bus, channel, controllerNumber, id);
}

tresult Plugin::teardown() {
    tresult first = kResultOk;
    // The order is the reverse of open: processing stops before deactivation. Both flags are
    // cleared even when the plug-in refuses.
    if (processing) keepFirstFailure(first, setProcessing(false));
    if (active) keepFirstFailure(first, setActive(false));
    processing = false;
    active = false;
    // The connections are cut before either part terminates.
    disconnectParts();
    // Only a separately created controller is terminated here. A single-component controller is
    // the component itself and is terminated once below.
    if (separateController && controllerPart) keepFirstFailure(first, controllerPart->terminate());
    if (initialized) keepFirstFailure(first, componentPart->terminate());
    initialized = false;
    separateController = false;
    controllerPart = nullptr;
    processorPart = nullptr;
    componentPart = nullptr;
    // Queued notes and changes go with the buffers, so a later open starts with empty input.
    processBuffers.reset();
    context = nullptr;
    factoryUsed = nullptr;
    return first;
}

}  // namespace rzhost
