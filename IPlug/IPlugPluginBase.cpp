/*
 * Records the plug-in's identity and the host it runs in, keeps the program list and decides how a
 * program becomes current. RestorePreset and the other program calls meet on the program lock.
 * When the audio thread finds that lock taken, it parks the index in mDeferredProgram, and
 * ApplyDeferredProgramChange picks it up at the next block. The default state is each parameter's
 * real value written as a double, in parameter order, and read back the same way.
 */
#include "IPlugPluginBase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace iplug {
namespace {

// Used both to name a newly filled slot and to count the slots that already carry such a name.
constexpr const char* kUserPresetName = "user preset";

// Example: "WaveLab Elements" lower-cased contains both "wavelab elements" and "wavelab"; the
// longer entry is listed first, so the code is 32, not 31.
struct HostName {
    const char* substring;
    int code;
};

// Searched in this order on the lower-cased host name; the first hit names the host.
constexpr HostName kHostNames[] = {
    {"reaper", 1},         {"protools", 2},
    {"cubase", 3},         {"nuendo", 4},
    {"cakewalk", 5},       {"vegas", 6},
    {"fruity", 7},         {"samplitude", 8},
    {"live", 9},           {"tracktion", 10},
    {"ntracks", 11},       {"melodyne", 12},
    {"vstmanlib", 13},     {"aulab", 14},
    {"forte", 15},         {"chainer", 16},
    {"audition", 17},      {"orion", 18},
    {"bias", 19},          {"sawstudio", 20},
    {"logic", 21},         {"garageband", 22},
    {"digital", 23},       {"audiomulch", 25},
    {"presonus", 26},      {"vst3plugintesthost", 27},
    {"ardour", 28},        {"renoise", 29},
    {"openmpt", 30},       {"wavelab elements", 32},
    {"wavelab", 31},       {"twistedwave", 33},
    {"bitwig studio", 34}, {"reason", 36},
    {"gwvst", 37},         {"waveform", 38},
    {"audacity", 39},      {"acoustica", 40},
    {"plugindoctor", 41},  {"izotope rx", 42},
    {"savihost", 43},      {"blue cat's vst host", 44},
    {"mixbus", 45},        {"standalone", 24},
    {"www", 35},
};

}  // namespace

IPluginBase::IPluginBase(int nParams, int nPresets) : IGEditorDelegate(nParams) {
    // A negative count reserves nothing and the loop adds no slots.
    mPresets.reserve(static_cast<size_t>(std::max(nPresets, 0)));
    for (int i = 0; i < nPresets; ++i) {
        mPresets.push_back(std::make_unique<IPreset>());
        // A program change on the audio thread may store into a program: its room exists already.
        mPresets.back()->mChunk.Reserve(IByteChunk::kGranularity);
    }
}

IPluginBase::~IPluginBase() = default;

void IPluginBase::SetIdentity(const Config& config) {
    // Null texts become empty strings, so the getters never hand out a null pointer.
    mPluginName = config.pluginName ? config.pluginName : "";
    mProductName = config.productName ? config.productName : "";
    mMfrName = config.mfrName ? config.mfrName : "";
    mBundleID = config.bundleID ? config.bundleID : "";
    mAppGroupID = config.appGroupID ? config.appGroupID : "";
    mVersion = config.vendorVersion;
    mUniqueID = config.uniqueID;
    mMfrID = config.mfrID;
    mStateChunks = config.plugDoesChunks;
}

// Major sits in the upper 16 bits, minor and patch in one byte each; 0x00010203 gives 1*10000 +
// 2*100 + 3 = 10203.
int IPluginBase::GetPluginVersion(bool decimal) const {
    if (!decimal) return mVersion;
    const int major = (mVersion >> 16) & 0xFFFF;
    const int minor = (mVersion >> 8) & 0xFF;
    const int patch = mVersion & 0xFF;
    return major * 10000 + minor * 100 + patch;
}

EHost IPluginBase::LookUpHost(const char* hostName) {
    // A null name is treated as empty, which contains none of the substrings and so gives
    // kHostUnknown.
    std::string lower = hostName ? hostName : "";
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const HostName& entry : kHostNames)
        if (lower.find(entry.substring) != std::string::npos) return static_cast<EHost>(entry.code);
    return kHostUnknown;
}

void IPluginBase::SetHost(const char* hostName, int version) {
    mHost = LookUpHost(hostName);
    mHostVersion = version;
}

const char* IPluginBase::GetPresetName(int idx) const {
    const IPreset* preset = GetPreset(idx);
    return preset ? preset->mName : "";
}

void IPluginBase::CopyPresetName(int idx, char* out, int size) const {
    // Nothing is written when size is not positive; otherwise snprintf cuts the name and always
    // ends it with a NUL.
    if (size <= 0) return;
    std::lock_guard<ProgramLock> guard(mProgramLock);
    std::snprintf(out, static_cast<size_t>(size), "%s", GetPresetName(idx));
}

void IPluginBase::ApplyDeferredProgramChange() {
    // The exchange takes the index and clears it in one step, so a deferred change is applied only
    // once.
    const int idx = mDeferredProgram.exchange(-1);
    if (idx >= 0) RestorePreset(idx);
}

bool IPluginBase::RestorePreset(int idx) {
    std::unique_lock<ProgramLock> guard(mProgramLock, std::defer_lock);
    // The audio thread never blocks here: it only tries the lock.
    if (OnAudioThread()) {
        if (!guard.try_lock()) {
            mDeferredProgram.store(idx);
            return false;
        }
        // A change put off earlier is older than this one and must not replace it later.
        mDeferredProgram.store(-1);
    } else {
        guard.lock();
    }
    IPreset* preset = GetPreset(idx);
    if (!preset) return false;
    if (!preset->mInitialized) {
        // A slot never filled keeps the sound as it is and gets the next free "user preset" number.
        preset->mInitialized = true;
        // Example: when slots named "user preset 1" and "user preset 2" exist, this slot becomes
        // "user preset 3".
        const int used = static_cast<int>(std::count_if(mPresets.begin(), mPresets.end(), [](const auto& p) {
            return std::strstr(p->mName, kUserPresetName) != nullptr;
        }));
        std::snprintf(preset->mName, sizeof preset->mName, "%s %d", kUserPresetName, used + 1);
        preset->mChunk.Clear();
        // The slot takes a snapshot of the current sound rather than changing it.
        if (!SerializeState(preset->mChunk)) return false;
    } else if (UnserializeState(preset->mChunk, 0) < 1) {
        return false;
    }
    // Only after a successful recall: the binding and the editor are told, and every parameter's
    // normalised value is sent out.
    mCurrentPresetIdx = idx;
    OnParamValuesRecalled();
    OnPresetsModified();
    for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
    return true;
}

// The live state overwrites the current slot; a null or empty name keeps the slot's old name.
void IPluginBase::ModifyCurrentPreset(const char* name) {
    std::lock_guard<ProgramLock> guard(mProgramLock);
    IPreset* preset = GetPreset(mCurrentPresetIdx);
    if (!preset) return;
    preset->mChunk.Clear();
    SerializeState(preset->mChunk);
    if (name && *name) preset->SetName(name);
}

int IPluginBase::unserializeWexbrookState(const IByteChunk& chunk, int startPos) {
    std::lock_guard<ProgramLock> guard(mProgramLock);
    // Overrides of UnserializeState can check IsHostRestoring while this flag is set.
    mHostRestore = true;
    const int position = UnserializeState(chunk, startPos);
    mHostRestore = false;
    return position;
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const {
    for (int i = 0; i < NParams(); ++i) {
        const double value = GetParam(i)->Value();
        chunk.Put(&value);
    }
    // True whenever the chunk holds any bytes, so zero parameters written into an empty chunk give
    // false.
    return chunk.Size() > 0;
}

int IPluginBase::MeasureState(const IByteChunk& chunk, int startPos) const {
    // Example: 3 parameters need 24 bytes; from startPos 8 the answer is 32 if those bytes are
    // there, else -1.
    const int size = static_cast<int>(sizeof(double)) * NParams();
    return chunk.Available(startPos, size) ? startPos + size : -1;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos) {
    // The qualified call skips any override, because this reads exactly the base layout; nothing
    // is set unless every value is present.
    if (IPluginBase::MeasureState(chunk, startPos) < 0) return -1;
    int position = startPos;
    for (int i = 0; i < NParams(); ++i) {
        double value = 0.0;
        position = chunk.Get(&value, position);
        // Set constrains each stored value to the parameter's range and step.
        GetParam(i)->Set(value);
    }
    return position;
}

}  // namespace iplug
