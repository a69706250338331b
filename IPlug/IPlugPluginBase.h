#pragma once
// The plug-in level common to every binding: names and identifiers, the host's identity, the
// program list, and the state hooks through which programs and host state are written and read.

#include <memory>
#include <string>
#include <vector>

#include "IGEditorDelegate.h"
#include "IPlugConfig.h"
#include "IPlugFxFormat.h"
#include "IPlugProgramLock.h"
#include "IPlugStructs.h"

namespace iplug {

// Hosts that the framework tells apart by name.
enum EHost {
    kHostUninit = -1,
    kHostUnknown = 0,
    kHostReaper = 1,
    kHostWaveLab = 31,
    kHostArdour = 28,
    kHostMixbus = 45,
};

class IPluginBase : public igraphics::IGEditorDelegate {
public:
    IPluginBase(int nParams, int nPresets);
    ~IPluginBase() override;

    // Identity.
    const char* GetPluginName() const { return mPluginName.c_str(); }
    const char* GetProductName() const { return mProductName.c_str(); }
    const char* GetMfrName() const { return mMfrName.c_str(); }
    int GetPluginVersion(bool decimal) const;
    int GetUniqueID() const { return mUniqueID; }
    int GetMfrID() const { return mMfrID; }
    const char* GetBundleID() const { return mBundleID.c_str(); }
    const char* GetAppGroupID() const { return mAppGroupID.c_str(); }
    bool DoesStateChunks() const { return mStateChunks; }

    // Host identity, from the host application's name.
    EHost GetHost() const { return mHost; }
    int GetHostVersion() const { return mHostVersion; }
    void SetHost(const char* hostName, int version);
    static EHost LookUpHost(const char* hostName);

    // Programs.
    int NPresets() const { return static_cast<int>(mPresets.size()); }
    int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
    IPreset* GetPreset(int idx) { return idx >= 0 && idx < NPresets() ? mPresets[idx].get() : nullptr; }
    const IPreset* GetPreset(int idx) const { return idx >= 0 && idx < NPresets() ? mPresets[idx].get() : nullptr; }
    const char* GetPresetName(int idx) const;
    // Makes a program current. On the audio thread it never waits: when the main thread is busy
    // with the programs, the change is put off to the next block (and false is returned).
    bool RestorePreset(int idx);
    void ModifyCurrentPreset(const char* name = nullptr);
    // Copies a program's name into `out` (at most `size` bytes, terminated); "" outside the list.
    void CopyPresetName(int idx, char* out, int size) const;
    // The program change that the audio thread had to put off, applied at the start of a block.
    void ApplyDeferredProgramChange();

    // Program (FXP) and bank (FXB) files; each answers whether it succeeded.
    bool SavePresetAsFXP(const char* path) const;
    bool SaveBankAsFXB(const char* path) const;
    bool LoadPresetFromFXP(const char* path);
    bool LoadBankFromFXB(const char* path);
    // The bytes of a bank file, in memory: what SaveBankAsFXB writes and LoadBankFromFXB reads.
    bool SaveBankImage(IByteChunk& image) const;
    // Which program is current after a bank is loaded: the one the user is on, or the bank's own.
    enum class EBankCurrentProgram { kKeep, kFromBank };
    // A bank image that is not whole, not ours, or (when taken) names no program as current is
    // refused and changes nothing.
    bool LoadBankImage(const IByteChunk& image, EBankCurrentProgram current);

    // State hooks. A state that the chunk holds only in part is refused (-1) and changes nothing.
    virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
    virtual int UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }
    // The position just after a complete state at startPos, or -1; reads nothing into the plug-in.
    virtual int MeasureState(const IByteChunk& chunk, int startPos) const;
    // The host's state arrives only through here: program slot and name follow the chunk.
    virtual int unserializeWexbrookState(const IByteChunk& chunk, int startPos);
    virtual void OnPresetsModified() {}
    // The bank chunk: every program's name, initialised flag and, when initialised, its stored chunk.
    // A bank chunk that ends before its last program does is refused (-1) and changes nothing.
    virtual bool SerializePresets(IByteChunk& chunk) const;
    virtual int UnserializePresets(const IByteChunk& chunk, int startPos);
    // The position just after a complete bank chunk at startPos, or -1.
    int MeasurePresets(const IByteChunk& chunk, int startPos) const;
    virtual bool SerializeVST3CtrlrState(IByteChunk& chunk) const {
        (void)chunk;
        return true;
    }
    virtual int UnserializeVST3CtrlrState(const IByteChunk& chunk, int startPos) {
        (void)chunk;
        return startPos;
    }
    // Main thread: the binding tells the host that every parameter may hold a new value.
    virtual void InformHostOfPresetChange() {}
    // Any thread, after a recall gave every parameter its program's value; the binding marks it for
    // the host, which hears of it from the main thread.
    virtual void OnParamValuesRecalled() {}

    bool SerializeParams(IByteChunk& chunk) const;
    int UnserializeParams(const IByteChunk& chunk, int startPos);

    // True only while the host's state is being applied.
    bool IsHostRestoring() const { return mHostRestore; }

    // Serialises access to the program records between threads.
    ProgramLock& Programs() const { return mProgramLock; }

protected:
    void SetIdentity(const Config& config);

    std::atomic<int> mCurrentPresetIdx{0};

private:
    // Readers of the file variants that hold normalised parameter values.
    bool LoadParameterProgram(const IByteChunk& file, const fxformat::FxHeader& header);
    bool LoadParameterBank(const IByteChunk& file, const fxformat::FxHeader& header);
    // Sets every parameter from the big-endian floats at `pos`, which the caller found complete.
    void SetParametersFromFloats(const IByteChunk& file, int pos);

    std::vector<std::unique_ptr<IPreset>> mPresets;
    mutable ProgramLock mProgramLock;
    std::atomic<int> mDeferredProgram{-1};
    EHost mHost = kHostUninit;
    int mHostVersion = 0;
    bool mHostRestore = false;
    std::string mPluginName, mProductName, mMfrName, mBundleID, mAppGroupID;
    int mVersion = 0;
    int mUniqueID = 0;
    int mMfrID = 0;
    bool mStateChunks = false;
};

}  // namespace iplug
