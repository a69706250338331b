#pragma once
// One plug-in instance driven in a DAW's order: create, initialize, connect the controller, set
// the buses, set up processing, activate, process blocks with notes and parameter changes, read
// and write state, and tear down in reverse. Every SDK call's result is returned unchanged.

#include <memory>
#include <string>
#include <vector>

#include "host/componenthandler.h"
#include "host/factory.h"
#include "host/processbuffers.h"
#include "host/status.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace rzhost {

class Plugin {
public:
    // What `open` needs to take an instance all the way to processing.
    struct Setup {
        Steinberg::FUnknown* hostContext = nullptr;
        double sampleRate = 44100.0;
        Steinberg::int32 maxBlock = 512;
        Steinberg::int32 bits = 32;
        // When set, asks for no input bus and one output bus with this many channels first.
        Steinberg::int32 arrangeOutputChannels = 2;
        bool arrangeBuses = true;
    };

    Plugin();
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // The whole order up to setProcessing(true); the text names the first call that failed.
    // On failure, whatever was reached is torn down again.
    Status open(const Factory& factory, Steinberg::int32 classIndex, const Setup& setup);

    // Creates an instance of a factory class (by index or name) as a component; nothing more.
    // The factory, like the module behind it, must outlive this instance.
    Status create(const Factory& factory, Steinberg::int32 classIndex);
    Status create(const Factory& factory, const std::string& className);

    // Initialises the component with the context, then finds its processor and controller. A
    // component that answers getControllerClassId with anything but kResultOk is its own
    // controller; otherwise the named class is created, initialised and connected.
    Steinberg::tresult initialize(Steinberg::FUnknown* hostContext);
    // Hands this instance's recording handler (or another one) to the controller.
    Steinberg::tresult setComponentHandler(Steinberg::Vst::IComponentHandler* handler = nullptr);
    Steinberg::tresult setBusArrangements(std::vector<Steinberg::Vst::SpeakerArrangement> inputs,
                                          std::vector<Steinberg::Vst::SpeakerArrangement> outputs);
    // `bits` is 32 or 64. The buffers hold `bufferFrames` per block (the announced maximum when
    // 0), so a test may send longer blocks than it announced.
    Steinberg::tresult setupProcessing(double sampleRate, Steinberg::int32 maxBlock, Steinberg::int32 bits,
                                       Steinberg::int32 bufferFrames = 0,
                                       Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
    Steinberg::tresult setActive(bool active);
    Steinberg::tresult setProcessing(bool processing);

    // Queued for the next block; they need the buffers of setupProcessing (kNotInitialized before).
    Steinberg::tresult noteOn(Steinberg::int32 sampleOffset, Steinberg::int16 pitch, float velocity,
                              Steinberg::int16 channel = 0);
    Steinberg::tresult noteOff(Steinberg::int32 sampleOffset, Steinberg::int16 pitch, float velocity = 0.f,
                               Steinberg::int16 channel = 0);
    Steinberg::tresult parameterChange(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
                                       Steinberg::Vst::ParamValue value);
    // Processes one block of `frames` with what was queued. kNotInitialized without buffers,
    // kInvalidArgument for a block the buffers cannot hold.
    Steinberg::tresult process(Steinberg::int32 frames);

    // The last block's output.
    Steinberg::int32 outputChannelCount() const;
    double output(Steinberg::int32 channel, Steinberg::int32 frame) const;
    std::vector<double> outputChannel(Steinberg::int32 channel) const;
    ProcessBuffers* buffers() { return processBuffers.get(); }

    // The component's state through a memory stream; a separate controller is told of a new one.
    Steinberg::tresult getState(std::vector<char>& state);
    Steinberg::tresult setState(const std::vector<char>& state);
    // The whole bank of programs, for plug-ins that offer it through our own interface (RZ does);
    // kNoInterface for any other.
    Steinberg::tresult getBank(std::vector<char>& bank);
    Steinberg::tresult setBank(const std::vector<char>& bank);

    // Controller queries; kNoInterface (or 0) when the plug-in has no controller.
    Steinberg::int32 parameterCount() const;
    Steinberg::tresult parameterInfo(Steinberg::int32 index, Steinberg::Vst::ParameterInfo& info) const;
    Steinberg::Vst::ParamValue getParamNormalized(Steinberg::Vst::ParamID id) const;
    Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    Steinberg::tresult programName(Steinberg::Vst::ProgramListID list, Steinberg::int32 index, std::string& name) const;
    Steinberg::tresult midiControllerAssignment(Steinberg::int32 bus, Steinberg::int16 channel,
                                                Steinberg::Vst::CtrlNumber controller,
                                                Steinberg::Vst::ParamID& id) const;

    // setProcessing(false), setActive(false), terminate and release, each only if reached.
    // Returns the first result that was not kResultOk; the teardown goes on regardless.
    Steinberg::tresult teardown();

    Steinberg::Vst::IComponent* component() const { return componentPart; }
    Steinberg::Vst::IAudioProcessor* processor() const { return processorPart; }
    Steinberg::Vst::IEditController* controller() const { return controllerPart; }
    bool hasSeparateController() const { return separateController; }
    ComponentHandler& handler() { return *componentHandler; }

private:
    Steinberg::tresult createController(Steinberg::FUnknown* hostContext);
    Steinberg::tresult connectParts();
    void disconnectParts();

    // The factory of `create`, needed again when the controller is a class of its own.
    const Factory* factoryUsed = nullptr;
    Steinberg::IPtr<Steinberg::FUnknown> context;
    Steinberg::IPtr<Steinberg::Vst::IComponent> componentPart;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processorPart;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controllerPart;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerConnection;
    Steinberg::IPtr<ComponentHandler> componentHandler;
    std::unique_ptr<ProcessBuffers> processBuffers;
    bool separateController = false;
    bool initialized = false;
    bool active = false;
    bool processing = false;
};

}  // namespace rzhost
