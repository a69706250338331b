// MIDI learn: binding controllers to parameters, either order, and learned controllers at run time.

#include "synth.h"

void Synth::OnParamChange(int paramIdx) {
    if (!learning) return;
    pendingParameter = paramIdx;
    applyMidiLearn();
}

// The pending values are cleared before learning is armed: a controller arriving on the audio thread
// in between would otherwise complete a learn with a value left from the previous one.
void Synth::doMidiLearn(bool on) noexcept {
    pendingController = -1;
    pendingParameter = -1;
    unlearnMode = false;
    learning = on;
}

void Synth::doMidiUnlearn(bool on) noexcept {
    pendingController = -1;
    pendingParameter = -1;
    unlearnMode = true;
    learning = on;
}

void Synth::setMidiLearnCC(int controller) noexcept {
    pendingController = controller;
    applyMidiLearn();
}

void Synth::setMidiLearnParam(int index) noexcept {
    pendingParameter = index;
    applyMidiLearn();
}

void Synth::applyMidiLearn() noexcept {
    auto unbindParameter = [this](int parameter) {
        for (std::atomic<int>& entry : controllerMap)
            if (entry == parameter) entry = -1;
    };
    const int controller = pendingController;
    const int parameter = pendingParameter;
    const bool validController = controller >= 0 && controller < kNumLearnableControllers;
    if (learning && unlearnMode) {
        if (validController)
            controllerMap[controller] = -1;
        else if (parameter != -1)
            unbindParameter(parameter);
        else
            return;
        unlearnMode = false;
        learning = false;
    } else if (learning) {
        if (!validController || parameter == -1) return;
        // A parameter answers to one learned controller at a time.
        unbindParameter(parameter);
        controllerMap[controller] = parameter;
        learning = false;
    }
    // Learning may end on the audio thread: the editor's learn switch is turned off from the
    // editor's own thread, which asks for this mark on its idle tick.
    learnSwitchOffPending = true;
}

bool Synth::takeLearnSwitchOff() noexcept { return learnSwitchOffPending.exchange(false); }

int Synth::learnedParameter(int controller) const noexcept {
    if (controller < 0 || controller >= kNumLearnableControllers) return -1;
    const int parameter = controllerMap[controller];
    return ValidParam(parameter) ? parameter : -1;
}

void Synth::setParamValue(int index, double value, bool normalized) {
    iplug::IParam* param = GetParam(index);
    if (!param) return;
    // The host and the editor hear of it from the main thread.
    SetParameterValueFromProcessor(index, normalized ? value : param->ToNormalized(value));
}
