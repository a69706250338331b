#include "synth.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "Platform/Paths.h"

Synth::Synth(const iplug::InstanceInfo& info, const iplug::Config& config) : iplug::IPlugVST3(info, config) {
    for (std::atomic<int>& entry : controllerMap) entry = -1;
    pluginFolder.Set(iplug::platform::PluginContainingFolder().c_str());
    const char* home = std::getenv("HOME");
    homeFolder.Set(home ? home : "");
    programFolder.Set(homeFolder.Get());
    if (locateConfigFile()) loadConfig();
}

Synth::~Synth() = default;

void Synth::ProcessBlock(double** inputs, double** outputs, int nFrames) {
    (void)inputs;
    (void)outputs;
    (void)nFrames;
}

void Synth::OnReset() {
    midiQueue.Resize(GetBlockSize());
    clearKeyBuffer();
    learning = false;
    tickLength = static_cast<int>(static_cast<int>(GetSampleRate()) / 1000);
    tickCountdown = 0;
}

void Synth::OnActivate(bool active) {
    if (active) OnParamReset(iplug::kHost);
}

// While bypassed nothing renders: messages waiting for a render are dropped and every voice is
// released, so no note hangs when bypass ends.
void Synth::OnBypassedBlock() {
    midiQueue.Clear();
    allNotesOff();
}

void Synth::addPressedKey(int key, int velocity) noexcept {
    if (key < 0 || key >= kNumKeys) return;
    if (velocity <= 0) {
        removePressedKey(key);
        return;
    }
    if (pressedKeyVelocity[key] == 0) ++pressedKeyCount;
    pressedKeyVelocity[key] = velocity;
}

void Synth::removePressedKey(int key) noexcept {
    if (key < 0 || key >= kNumKeys || pressedKeyVelocity[key] == 0) return;
    pressedKeyVelocity[key] = 0;
    --pressedKeyCount;
}

void Synth::clearKeyBuffer() noexcept {
    pressedKeyVelocity.fill(0);
    pressedKeyCount = 0;
}

void Synth::sendAllParametersToEditor() {
    for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

// Program operations of the editor hold the program lock throughout: the program they store, the
// values they apply and the current program belong together even when a program change by MIDI
// arrives meanwhile (it waits for the next block).
void Synth::changePreset(int index) {
    std::lock_guard<iplug::ProgramLock> guard(Programs());
    ModifyCurrentPreset();
    RestorePreset(index);
    InformHostOfPresetChange();
    sendAllParametersToEditor();
}

void Synth::copyPreset() {
    std::lock_guard<iplug::ProgramLock> guard(Programs());
    clipboardPresetIndex = GetCurrentPresetIdx();
    clipboard.Clear();
    SerializeState(clipboard);
}

void Synth::pastePreset() {
    std::lock_guard<iplug::ProgramLock> guard(Programs());
    if (clipboard.Size() == 0) return;
    UnserializeState(clipboard, 0);
    ModifyCurrentPreset(GetPresetName(clipboardPresetIndex));
    InformHostOfPresetChange();
    sendAllParametersToEditor();
}

void Synth::initProgram() {
    std::lock_guard<iplug::ProgramLock> guard(Programs());
    // A change of the whole program: the host hears of it once, not as 53 separate edits.
    for (int i = 0; i < NParams(); ++i) {
        GetParam(i)->SetNormalized(GetParam(i)->GetDefault(true));
        OnParamChange(i, iplug::kUI, -1);
    }
    ModifyCurrentPreset("Init");
    InformHostOfPresetChange();
    sendAllParametersToEditor();
}
