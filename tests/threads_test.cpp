// The audio thread against the main thread. One instance is driven as a host drives it: its audio
// thread processes blocks with notes, automation, controller proxies, a learned controller and
// program changes by MIDI, while its main thread does what a DAW and an editor do at the same
// time (parameter edits, state get and set, program selection, copy and paste, program and bank
// files, MIDI learn, and the host's run loop that drives the idle tick). The host hears of every
// edit and restart on its main thread only. Under ThreadSanitizer the first data race ends the run with an error; in
// every build the states and programs read back must each be one complete set of values that was
// written, never a mix of two programs.
//
// Every program gets a signature: each continuous parameter holds a value that names the program
// it came from (a different value per program for each parameter). A state whose values name two
// programs was torn. Switches are free for edits, and edits by learned controllers and host
// automation only ever move a parameter to its lowest or highest value, which no signature uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Platform/RunLoop.h"
#include "host/componenthandler.h"
#include "host/hostcontext.h"
#include "host/processbuffers.h"
#include "host/runloop.h"
#include "public.sdk/source/common/memorystream.h"
#include "rz.h"
#include "test_home.h"

#if defined(__SANITIZE_THREAD__)
// The first race reported ends the process with an error, so the test cannot pass with one.
extern "C" const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }
#endif

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kSampleRate = 48000.0;
constexpr int32 kBlockSize = 64;
constexpr auto kRunTime = std::chrono::seconds(3);
// The main thread works in bursts and gives the programs up for a moment between them, so that
// program changes by MIDI get their turn.
constexpr int kStepsPerPause = 8;
constexpr auto kMainThreadPause = std::chrono::microseconds(100);
constexpr int kProgramsWithSignature = 60;  // the last slots stay empty, so recalls also name fresh ones
constexpr int kSignatureSlots = 64;         // one signature value per program slot
constexpr int kSignatureSteps = 100;        // a signature value is (1..64)/100 of the way up the range
constexpr int kProgramNumbersSent = 70;     // program changes from 64 up name no program
constexpr int kBlocksPerProgramChange = 2;
constexpr int kBlocksPerBypass = 97;
constexpr int kLearnedController = 20;
constexpr int kLearnedParam = kPercElectricPiano;
constexpr int kModWheelController = 1;
constexpr int kSustainController = 64;
constexpr int kLowestKey = 36;
constexpr int kKeyRange = 61;
constexpr char kTag[] = "RZ_1.0.0";
constexpr int kTagBytes = sizeof kTag - 1;
constexpr int kHeaderBytes = kTagBytes + 8;  // tag, program index, name length
constexpr rzhost::RunLoop::Milliseconds kIdleTick = 20;
constexpr size_t kHandlerRecords = 1 << 18;  // far more than a run makes, so that none is dropped

ParamID proxyOf(int controller) { return iplug::kMIDICCParamStartIndex + static_cast<ParamID>(controller); }

struct Release {
    void operator()(RZ* rz) const { rz->release(); }
};
using RZPtr = std::unique_ptr<RZ, Release>;

// Continuous parameters carry the signature; switches are left to edits.
bool carriesSignature(const iplug::IParam& param) { return param.Type() == iplug::IParam::kTypeDouble; }

// The signature of program k: parameter j holds the (1 + (k + 7j) mod 64)-th hundredth of its
// range, a different value for every program and never the lowest or highest value.
double signatureValue(const iplug::IParam& param, int paramIdx, int program) {
    const int step = 1 + (program + 7 * paramIdx) % kSignatureSlots;
    return param.Constrain(param.GetMin() + (param.GetMax() - param.GetMin()) * step / kSignatureSteps);
}

// Edits by learned controllers and host automation move a parameter to one of its ends.
bool isEditValue(const iplug::IParam& param, double value) {
    return value == param.FromNormalized(0.0) || value == param.FromNormalized(1.0);
}

bool isNumber(const std::string& text) {
    constexpr size_t kMostDigits = 4;
    return !text.empty() && text.size() <= kMostDigits && text.find_first_not_of("0123456789") == std::string::npos;
}

// The name of a slot never filled.
const std::string kEmptySlotName = "empty";

// The names a program can have here: ours ("P7") and the ones the instrument gives empty slots.
bool isKnownName(const std::string& name) {
    const std::string userPreset = "user preset ";
    if (name.rfind(userPreset, 0) == 0) return isNumber(name.substr(userPreset.size()));
    return name.size() > 1 && name[0] == 'P' && isNumber(name.substr(1)) &&
           std::stoi(name.substr(1)) < kProgramsWithSignature;
}

std::string programName(int program) { return "P" + std::to_string(program); }

// Why a state chunk is not one that was written, or "" when it is: a tagged header with a valid
// program index and a known name, exactly 53 values after it, and values that name one program.
std::string chunkFault(const RZ& rz, const uint8_t* data, size_t size) {
    if (size < static_cast<size_t>(kHeaderBytes) || std::memcmp(data, kTag, kTagBytes) != 0) return "no tagged header";
    int32_t index = 0, nameLength = 0;
    std::memcpy(&index, data + kTagBytes, 4);
    std::memcpy(&nameLength, data + kTagBytes + 4, 4);
    if (index < 0 || index >= rz.NPresets()) return "program index " + std::to_string(index);
    if (nameLength < 0 || static_cast<size_t>(nameLength) > size - kHeaderBytes)
        return "name length " + std::to_string(nameLength);
    const std::string name(reinterpret_cast<const char*>(data) + kHeaderBytes, static_cast<size_t>(nameLength));
    // A bank loaded from a file may empty the slot the user is on: the sound stays, and the state
    // then carries the name of an empty slot.
    if (!isKnownName(name) && name != kEmptySlotName) return "name \"" + name + "\"";
    const size_t valuesAt = kHeaderBytes + static_cast<size_t>(nameLength);
    if (size != valuesAt + sizeof(double) * static_cast<size_t>(rz.NParams())) return "size " + std::to_string(size);

    int named = -1;
    for (int j = 0; j < rz.NParams(); ++j) {
        const iplug::IParam& param = *rz.GetParam(j);
        double value = 0.0;
        std::memcpy(&value, data + valuesAt + sizeof(double) * static_cast<size_t>(j), sizeof value);
        if (!carriesSignature(param) || isEditValue(param, value)) continue;
        int program = 0;
        while (program < kProgramsWithSignature && signatureValue(param, j, program) != value) ++program;
        if (program == kProgramsWithSignature)
            return "parameter " + std::to_string(j) + " holds " + std::to_string(value) + ", no program's value";
        if (named >= 0 && program != named)
            return "parameters name programs " + std::to_string(named) + " and " + std::to_string(program);
        named = program;
    }
    return named >= 0 ? "" : "no parameter names a program";
}

std::string chunkFault(const RZ& rz, const iplug::IByteChunk& chunk) {
    return chunkFault(rz, chunk.GetData(), static_cast<size_t>(chunk.Size()));
}

// Why a program record is not one that was written, or "" when it is.
std::string programFault(const RZ& rz, const iplug::IPreset& preset) {
    if (!std::memchr(preset.mName, 0, sizeof preset.mName)) return "unterminated name";
    if (!preset.mInitialized)
        return std::string(preset.mName) == kEmptySlotName || isKnownName(preset.mName) ? "" : "name";
    if (!isKnownName(preset.mName)) return std::string("name \"") + preset.mName + "\"";
    return chunkFault(rz, preset.mChunk);
}

// The bank of programs read back: every record one that was written.
void expectProgramsIntact(const RZ& rz, const char* where) {
    for (int i = 0; i < rz.NPresets(); ++i) {
        const std::string fault = programFault(rz, *rz.GetPreset(i));
        EXPECT_EQ(fault, "") << where << ", program " << i;
    }
}

// The host's end of the component state: the state chunk followed by the bypass flag.
std::vector<char> getState(RZ& rz) {
    MemoryStream stream;
    if (rz.getState(&stream) != kResultOk) return {};
    return std::vector<char>(stream.getData(), stream.getData() + stream.getSize());
}

tresult setState(RZ& rz, std::vector<char>& state) {
    MemoryStream stream(state.data(), static_cast<TSize>(state.size()));
    return rz.setState(&stream);
}

std::string stateFault(const RZ& rz, const std::vector<char>& state) {
    constexpr size_t kBypassBytes = 4;
    if (state.size() < kBypassBytes) return "no state";
    return chunkFault(rz, reinterpret_cast<const uint8_t*>(state.data()), state.size() - kBypassBytes);
}

class Threads : public ::testing::Test {
protected:
    void SetUp() override {
        host = owned(new rzhost::HostContext);
        host->setRunLoop(loop);
        iplug::platform::AttachHostRunLoop(host);
        handler = owned(new rzhost::ComponentHandler(kHandlerRecords));
        rz.reset(new RZ(iplug::InstanceInfo{}));
        for (int i = 0; i < rz->NParams(); ++i)
            if (rz->GetParam(i)->Type() == iplug::IParam::kTypeEnum && i != kLearnedParam) switchParams.push_back(i);
        ASSERT_EQ(rz->initialize(host), kResultOk);
        rz->setComponentHandler(handler);
        ASSERT_EQ(rz->activateBus(kAudio, kOutput, 0, true), kResultOk);
        ProcessSetup setup{kRealtime, kSample64, kBlockSize, kSampleRate};
        ASSERT_EQ(rz->setupProcessing(setup), kResultOk);
        ASSERT_EQ(rz->setActive(true), kResultOk);
        ASSERT_NO_FATAL_FAILURE(fillPrograms());
        ASSERT_NO_FATAL_FAILURE(learnController());
        ASSERT_EQ(rz->setProcessing(true), kResultOk);
    }

    void TearDown() override {
        if (rz) {
            rz->setProcessing(false);
            rz->setActive(false);
            rz->terminate();
            rz.reset();
        }
        iplug::platform::DetachHostRunLoop();
    }

    // Programs 0..59 carry their signatures and names; the state of each is kept for setState.
    void fillPrograms() {
        for (int k = 0; k < kProgramsWithSignature; ++k) {
            rz->RestorePreset(k);
            for (int j = 0; j < rz->NParams(); ++j) {
                iplug::IParam& param = *rz->GetParam(j);
                if (carriesSignature(param)) param.Set(signatureValue(param, j, k));
            }
            rz->ModifyCurrentPreset(programName(k).c_str());
            programStates.push_back(getState(*rz));
            ASSERT_EQ(stateFault(*rz, programStates.back()), "") << "program " << k;
        }
        rz->RestorePreset(0);
    }

    // As a user does it: arm learning, move a control, move a controller.
    void learnController() {
        rz->doMidiLearn(true);
        rz->SendParameterValueFromUI(kLearnedParam, 1.0);
        rz->ProcessMidiMsg(iplug::IMidiMsg(0, 0xB0, kLearnedController, 0));
        ASSERT_EQ(rz->learnedParameter(kLearnedController), kLearnedParam);
    }

    // One block of what a host's audio thread hands over, then a program change by MIDI now and then.
    void processBlock(rzhost::ProcessBuffers& buffers, std::mt19937& rng, int block) {
        ProcessData* data = buffers.beginBlock(kBlockSize);
        auto chance = [&rng](int oneIn) { return rng() % static_cast<unsigned>(oneIn) == 0; };
        auto end = [&rng] { return static_cast<double>(rng() % 2); };
        const int16 key = static_cast<int16>(kLowestKey + rng() % kKeyRange);
        if (chance(2))
            buffers.inputEvents().addNoteOn(static_cast<int32>(rng() % kBlockSize), key, 0.8f);
        else
            buffers.inputEvents().addNoteOff(static_cast<int32>(rng() % kBlockSize), key);

        const ParamID automated = static_cast<ParamID>(switchParams[rng() % switchParams.size()]);
        buffers.inputChanges().addChange(automated, 0, end());
        buffers.inputChanges().addChange(automated, kBlockSize - 1, end());
        buffers.inputChanges().addChange(proxyOf(kLearnedController), static_cast<int32>(rng() % kBlockSize), end());
        buffers.inputChanges().addChange(proxyOf(kModWheelController), 0, (rng() % 128) / 127.0);
        buffers.inputChanges().addChange(proxyOf(kSustainController), 0, end());
        buffers.inputChanges().addChange(proxyOf(iplug::kProxyPitchWheel), 0, (rng() % 128) / 127.0);
        buffers.inputChanges().addChange(iplug::kBypassParam, 0, block % kBlocksPerBypass == 0 ? 1.0 : 0.0);

        rz->process(*data);
        buffers.endBlock();
        countProgramChange();
        if (block % kBlocksPerProgramChange == 0) {
            requestedProgram = static_cast<int>(rng() % kProgramNumbersSent);
            rz->ProcessMidiMsg(iplug::IMidiMsg(0, 0xC0, static_cast<uint8_t>(requestedProgram), 0));
            countProgramChange();
        }
    }

    // A program change by MIDI is applied at once, or at the start of a later block when the main
    // thread had the programs.
    void countProgramChange() {
        if (requestedProgram < 0 || rz->GetCurrentPresetIdx() != requestedProgram) return;
        ++programChangesApplied;
        requestedProgram = -1;
    }

    void runAudioThread() {
        rzhost::ProcessBuffers buffers(2, kBlockSize, kSample64, kSampleRate);
        std::mt19937 rng(1);
        for (int block = 1; !stopAudio.load(); ++block) {
            processBlock(buffers, rng, block);
            blocksProcessed.store(block);
        }
    }

    // One thing a DAW or the editor does on the main thread; states read back are checked at once.
    void mainThreadStep(std::mt19937& rng) {
        const int program = static_cast<int>(rng() % rz->NPresets());
        const int switchParam = switchParams[rng() % switchParams.size()];
        const double end = static_cast<double>(rng() % 2);
        switch (rng() % 13) {
            case 0:
                rz->setParamNormalized(static_cast<ParamID>(switchParam), end);
                break;
            case 1:
                rz->SendParameterValueFromUI(switchParam, end);
                break;
            case 2: {
                std::vector<char> state = getState(*rz);
                const std::string fault = stateFault(*rz, state);
                if (!fault.empty() && firstFault.empty()) firstFault = "getState: " + fault;
                setState(*rz, state);
                break;
            }
            case 3:
                setState(*rz, programStates[static_cast<size_t>(program) % programStates.size()]);
                break;
            case 4:
                rz->changePreset(program);
                break;
            case 5:
                rz->copyPreset();
                break;
            case 6:
                rz->pastePreset();
                break;
            case 7:
                if (rz->SavePresetAsFXP(programFile.c_str())) rz->LoadPresetFromFXP(programFile.c_str());
                break;
            case 8:
                rz->SaveBankAsFXB(bankFile.c_str());
                break;
            case 9:
                rz->LoadBankFromFXB(bankFile.c_str());
                break;
            case 10:
                rz->doMidiLearn(end > 0.5);
                break;
            case 11: {
                String128 name{};
                rz->getProgramName(iplug::kPresetParam, program, name);
                break;
            }
            case 12:
                loop->advance(kIdleTick);
                rz->getParamNormalized(static_cast<ParamID>(switchParam));
                break;
        }
    }

    ScopedTestHome home;
    IPtr<rzhost::HostContext> host;
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop);
    IPtr<rzhost::ComponentHandler> handler;
    RZPtr rz;
    std::vector<std::vector<char>> programStates;
    // Every switch but the learned one: edits move them, only the learned controller moves that one.
    std::vector<int> switchParams;
    std::string programFile = (home.Path() / "program.fxp").string();
    std::string bankFile = (home.Path() / "bank.fxb").string();
    std::atomic<bool> stopAudio{false};
    std::atomic<int> blocksProcessed{0};
    int requestedProgram = -1;  // audio thread only
    std::atomic<int> programChangesApplied{0};
    std::string firstFault;
};

TEST_F(Threads, AudioThreadAgainstHostAndEditorKeepsEveryStateWhole) {
    std::thread audio([this] { runAudioThread(); });
    std::mt19937 rng(2);
    int mainSteps = 0;
    for (const auto until = std::chrono::steady_clock::now() + kRunTime; std::chrono::steady_clock::now() < until;
         ++mainSteps) {
        mainThreadStep(rng);
        if (mainSteps % kStepsPerPause == 0) std::this_thread::sleep_for(kMainThreadPause);
    }
    stopAudio.store(true);
    audio.join();
    rz->setProcessing(false);

    // Both threads did enough to meet many times: program changes by MIDI were applied on the audio
    // thread, and the host heard of them and of the learned controller's edits on its main thread
    // only, from the idle tick. (The main thread arms learning now and then, so the controller may
    // have been bound to another parameter by the time it moved; only the idle tick opens an edit
    // with beginEdit, so every begin is a learned controller's.)
    loop->advance(kIdleTick);
    EXPECT_GT(blocksProcessed.load(), 100);
    EXPECT_GT(mainSteps, 100);
    EXPECT_GT(programChangesApplied.load(), 10);
    const std::thread::id mainThread = std::this_thread::get_id();
    const std::vector<rzhost::ComponentHandler::Edit> edits = handler->edits();
    EXPECT_TRUE(
        std::all_of(edits.begin(), edits.end(), [mainThread](const auto& edit) { return edit.thread == mainThread; }));
    EXPECT_TRUE(std::any_of(edits.begin(), edits.end(),
                            [](const auto& edit) { return edit.kind == rzhost::ComponentHandler::EditKind::Begin; }));
    const std::vector<rzhost::ComponentHandler::Restart> restarts = handler->restarts();
    EXPECT_FALSE(restarts.empty());
    EXPECT_TRUE(std::all_of(restarts.begin(), restarts.end(), [mainThread](const auto& restart) {
        return restart.thread == mainThread && restart.flags == kParamValuesChanged;
    }));
    EXPECT_EQ(handler->droppedCount(), 0u);

    EXPECT_EQ(firstFault, "");
    expectProgramsIntact(*rz, "after the run");
    std::vector<char> finalState = getState(*rz);
    EXPECT_EQ(stateFault(*rz, finalState), "");

    // The files last written hold whole programs too: a fresh instance reads them back.
    RZPtr fresh(new RZ(iplug::InstanceInfo{}));
    ASSERT_TRUE(rz->SaveBankAsFXB(bankFile.c_str()));
    ASSERT_TRUE(fresh->LoadBankFromFXB(bankFile.c_str()));
    expectProgramsIntact(*fresh, "bank file read back");
    ASSERT_TRUE(fresh->LoadPresetFromFXP(programFile.c_str()));
    EXPECT_EQ(stateFault(*fresh, getState(*fresh)), "");
}

}  // namespace
