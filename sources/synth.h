#pragma once
// What every instrument of ours shares: per-user settings, the program clipboard, MIDI learn, the
// pressed-key buffer, the time-ordered MIDI queue and the control-rate tick.

#include <array>
#include <atomic>

#include "IPlugMidiQueue.h"
#include "IPlugVST3.h"
#include "oscbank.h"
#include "wdlstring.h"

class Synth : public iplug::IPlugVST3 {
public:
    static constexpr int kNumLearnableControllers = 120;
    static constexpr int kConfigFileMissing = 11;
    static constexpr float kDefaultWindowScale = 0.5f;

    Synth(const iplug::InstanceInfo& info, const iplug::Config& config);
    ~Synth() override;

    static double convert2Hz(int index) noexcept { return ::convert2Hz(index); }

    // Framework hooks.
    using iplug::IEditorDelegate::OnParamChange;
    void OnParamChange(int paramIdx) override;  // completes a pending MIDI learn
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
    void OnReset() override;
    void OnActivate(bool active) override;
    void OnBypassedBlock() override;

    // Hooks of our instruments.
    virtual void createGraphics() {}
    virtual void allNotesOff() {}
    virtual void initParameters() {}
    virtual void initProgram();
    // Fills the bank when the startup bank could not be loaded: the startup bank again, else the
    // factory bank in the plug-in bundle.
    virtual void initAllPrograms();

    // Pressed keys: the engine only asks whether any key is down.
    void addPressedKey(int key, int velocity) noexcept;
    void removePressedKey(int key) noexcept;
    void clearKeyBuffer() noexcept;
    bool anyKeyPressed() const noexcept { return pressedKeyCount > 0; }

    // Incoming messages dropped because more arrived at once than the MIDI queue holds.
    long droppedMidiMessages() const noexcept { return midiQueue.Dropped(); }

    // Programs, as the editor selects, copies and pastes them.
    void changePreset(int index);
    void copyPreset();
    void pastePreset();
    // True once a program was copied: there is something to paste.
    bool hasCopiedProgram() const { return clipboard.Size() > 0; }

    // MIDI learn.
    void doMidiLearn(bool on) noexcept;
    void doMidiUnlearn(bool on) noexcept;
    void setMidiLearnCC(int controller) noexcept;
    void setMidiLearnParam(int index) noexcept;
    void applyMidiLearn() noexcept;
    void setParamValue(int index, double value, bool normalized);
    int learnedParameter(int controller) const noexcept;
    bool isLearning() const noexcept { return learning; }
    // True once after every completed (or attempted) learn: the editor then turns its learn
    // switch off and redraws it, on its own thread.
    bool takeLearnSwitchOff() noexcept;

    // Per-user configuration file. saveConfig writes everything for a negative selector, else
    // the one setting named; every call also rewrites the startup bank.
    enum ConfigSelector {
        kSaveAllSettings = -1,
        kSaveWindowScale = 19,
        kSaveMidiThru = 22,
        kSaveIgnoreProgramChange = 23
    };
    int loadConfig();
    int saveConfig(int selector);
    void storeProgramPath(WDL_String* path);
    static bool fileExists(WDL_String path);
    int setStartupFxb(const char* path);
    void unsetStartupFxb();

    bool midiThru() const noexcept { return midiThruOn; }
    bool ignoreProgramChange() const noexcept { return ignoreProgramChangeOn; }
    void setMidiThru(bool on) noexcept { midiThruOn = on; }
    void setIgnoreProgramChange(bool on) noexcept { ignoreProgramChangeOn = on; }
    float windowScale() const noexcept { return scale; }
    const char* startupBankPath() const { return startupBankFile.Get(); }
    const char* configFilePath() const { return configFile.Get(); }
    const char* pluginFolderPath() const { return pluginFolder.Get(); }
    const char* homeFolderPath() const { return homeFolder.Get(); }
    const char* programFolderPath() const { return programFolder.Get(); }

    // Editor window size. A positive scale is remembered for every later opening and applied at
    // once to an open editor; any other is ignored.
    virtual void resizeUI(float newScale);
    // The open editor's scale, which a corner drag may have changed; else the remembered one.
    float editorScale() const;

    // Asks the maker's web service whether a newer release exists and tells the user in the open
    // editor's message boxes, offering the download page. Runs only when the user asks.
    void checkVersionAgainstWeb();

protected:
    // Sends every parameter's normalised value to the editor's controls.
    void sendAllParametersToEditor();
    // The last construction step: the user's startup bank, else initAllPrograms().
    void loadStartupBank();

    iplug::IMidiQueue midiQueue;
    int tickCountdown = 0;
    int tickLength = 0;

    int clipboardPresetIndex = -1;
    iplug::IByteChunk clipboard;

    // Settings and learn state are read on the audio thread while the editor or a learned
    // controller may change them on another: each is one atomic word.
    std::atomic<bool> midiThruOn{false};
    std::atomic<bool> ignoreProgramChangeOn{false};
    bool startInEditMode = false;

    WDL_String pluginFolder;
    WDL_String homeFolder;
    WDL_String configFolder;
    WDL_String configFile;
    WDL_String startupBankFile;
    WDL_String programFolder;

    std::array<std::atomic<int>, kNumLearnableControllers> controllerMap;
    float scale = kDefaultWindowScale;
    std::atomic<bool> learning{false};
    std::atomic<bool> unlearnMode{false};
    std::atomic<int> pendingController{-1};
    std::atomic<int> pendingParameter{-1};
    std::atomic<bool> learnSwitchOffPending{false};

private:
    // Finds (and creates when missing) the configuration folder and file; false when there is no
    // file to read.
    bool locateConfigFile();
    bool createConfigFile();
    void writeStartupBank();
    void writeControllerMap();

    static constexpr int kNumKeys = 128;
    std::array<int, kNumKeys> pressedKeyVelocity{};
    int pressedKeyCount = 0;
};
