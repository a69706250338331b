#pragma once
// The record that sizes every framework level, and the small shared enumerations.

namespace iplug {

// Why a parameter changed; travels with every call of the parameter hook.
enum EParamSource {
    kReset = 0,         // the binding's initialisation
    kHost = 1,          // automation, activation, controller edits
    kPresetRecall = 2,  // program recall and state restore
    kUI = 3,            // the editor
};

enum EAPI { kAPIVST3 = 3 };

// Plug-in types as the framework knows them.
enum EPlugType { kEffect = 0, kInstrument = 1, kMIDIEffect = 2 };

struct Config {
    int nParams;
    int nPresets;
    const char* channelIOStr;
    const char* pluginName;
    const char* productName;
    const char* mfrName;
    int vendorVersion;  // major << 16 | minor << 8 | patch
    int uniqueID;
    int mfrID;
    int latency;
    bool plugDoesMidiIn;
    bool plugDoesMidiOut;
    bool plugDoesMPE;
    bool plugDoesChunks;
    int plugType;
    bool plugHasUI;
    int plugWidth;
    int plugHeight;
    int plugMinWidth;
    int plugMaxWidth;
    int plugMinHeight;
    int plugMaxHeight;
    bool plugHostResize;
    const char* bundleID;
    const char* appGroupID;
};

// What the factory knows about the instance it asks for; nothing for VST 3.
struct InstanceInfo {};

// Four-character codes as the 32-bit identifiers that hosts and files carry.
constexpr int FourCharCode(const char (&code)[5]) {
    return (static_cast<int>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<int>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<int>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<int>(static_cast<unsigned char>(code[3]));
}

}  // namespace iplug
