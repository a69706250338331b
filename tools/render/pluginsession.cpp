/*
 * Drives one plug-in instance through the host library. load opens the bundle, finds the "RZ"
 * class, records its identifier, then creates and initialises the instance and reads its parameter
 * table. start sets the buses, processing and activation, and stop undoes the last two. The
 * parameter table serves the ParamCatalog side, whose conversions are forwarded to the controller.
 * parameterFor answers MIDI controller lookups and caches each answer per channel and controller
 * number, failures included.
 */
#include "render/pluginsession.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "host/text.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace rzrender {

using namespace Steinberg;

namespace {

constexpr const char* kClassName = "RZ";
constexpr const char* kBundleName = "RZ.vst3";
constexpr int kMidiBus = 0;
// The identifier is copied from this byte of the class identifier, pluginIdentifier.size() bytes
// long.
constexpr std::size_t kIdentifierOffsetInClassId = 12;
constexpr int kStereo = 2;
// The plug-in names its programs through this program list.
constexpr Vst::ProgramListID kProgramList = 65537;
// Program names are probed at indices 0 .. 127 at most.
constexpr int kMaxProgramIndex = 127;

// Used only in the message for a bundle without the RZ class; gives "none" when the factory lists
// no classes.
std::string classesOf(const rzhost::Factory& factory) {
    std::vector<rzhost::ClassEntry> classes;
    factory.listClasses(classes);
    std::string names;
    for (const rzhost::ClassEntry& c : classes) names += (names.empty() ? "\"" : ", \"") + c.name + "\"";
    return names.empty() ? "none" : names;
}

}  // namespace

PluginSession::PluginSession(const std::string& hostName, rzhost::RunLoop* runLoop)
    : context(owned(new rzhost::HostContext(hostName))) {
    // The context is made before any load so that load can hand it to the factory and to
    // initialize.
    context->setRunLoop(runLoop);
}

PluginSession::~PluginSession() {
    // Teardown runs in reverse order of creation, so the instance and factory are released before
    // the module whose code they come from is unloaded.
    instance.teardown();
    factory.reset();
    module.unload();
}

rzhost::Status PluginSession::load(const std::string& bundlePath) {
    std::error_code ec;
    // The error_code overload makes a missing path a failure status instead of an exception.
    if (!std::filesystem::is_directory(bundlePath, ec))
        return rzhost::Status::failure("there is no plug-in bundle at \"" + bundlePath + "\"");
    if (rzhost::Status status = module.load(bundlePath); !status)
        return rzhost::Status::failure("cannot load the plug-in \"" + bundlePath + "\": " + status.error());
    factory = std::make_unique<rzhost::Factory>(module.factory());
    const int32 classIndex = factory->findClass(kClassName);
    if (classIndex < 0)
        return rzhost::Status::failure("\"" + bundlePath + "\" is not RZ (its classes: " + classesOf(*factory) + ")");
    factory->setHostContext(context.get());
    std::vector<rzhost::ClassEntry> classes;
    factory->listClasses(classes);
    std::copy_n(classes[classIndex].cid + kIdentifierOffsetInClassId, pluginIdentifier.size(),
                pluginIdentifier.begin());
    // Each step runs only if the previous one succeeded, so the status carries the first failure's
    // message.
    rzhost::Status status = instance.create(*factory, classIndex);
    if (status) status = rzhost::checkResult("initialize", instance.initialize(context.get()));
    if (status) status = rzhost::checkResult("setComponentHandler", instance.setComponentHandler());
    if (!status)
        return rzhost::Status::failure("the plug-in \"" + bundlePath + "\" failed to start: " + status.error());
    // The parameter table is read only after initialize and setComponentHandler have succeeded.
    readParameters();
    return rzhost::Status::success();
}

rzhost::Status PluginSession::start(double sampleRate, int maxBlock, int bits, int32 processMode) {
    // No audio inputs and one stereo output.
    rzhost::Status status =
        rzhost::checkResult("setBusArrangements", instance.setBusArrangements({}, {Vst::SpeakerArr::kStereo}));
    // Buses are switched on before setupProcessing and setActive.
    if (status) activateDefaultBuses();
    if (status)
        status = rzhost::checkResult("setupProcessing",
                                     instance.setupProcessing(sampleRate, maxBlock, bits, 0, processMode));
    if (status) status = rzhost::checkResult("setActive", instance.setActive(true));
    if (status) {
        const tresult result = instance.setProcessing(true);
        // A plug-in that does not implement setProcessing is treated as having accepted it.
        status = rzhost::checkResult("setProcessing", result == kNotImplemented ? kResultOk : result);
    }
    // Rendering expects exactly two output channels; any other count fails start.
    if (status && instance.outputChannelCount() != kStereo)
        status = rzhost::Status::failure("the plug-in has " + std::to_string(instance.outputChannelCount()) +
                                         " output channels instead of 2");
    return status;
}

void PluginSession::stop() {
    // Reverse of start's last two steps; their results are ignored.
    instance.setProcessing(false);
    instance.setActive(false);
}

// A DAW switches on every bus the plug-in marks as active by default; the plug-in sounds only
// on active outputs.
void PluginSession::activateDefaultBuses() {
    Vst::IComponent* component = instance.component();
    for (Vst::MediaType media : {Vst::kAudio, Vst::kEvent})
        for (Vst::BusDirection direction : {Vst::kInput, Vst::kOutput})
            for (int32 i = 0; i < component->getBusCount(media, direction); ++i) {
                Vst::BusInfo bus{};
                if (component->getBusInfo(media, direction, i, bus) == kResultOk &&
                    (bus.flags & Vst::BusInfo::kDefaultActive))
                    component->activateBus(media, direction, i, true);
            }
}

void PluginSession::readParameters() {
    const int32 count = instance.parameterCount();
    for (int32 i = 0; i < count; ++i) {
        Vst::ParameterInfo info{};
        // A parameter whose info cannot be read is skipped entirely.
        if (instance.parameterInfo(i, info) != kResultOk) continue;
        // Ids and defaults are kept for every parameter, but only automatable ones go into
        // userParams. parameterFor therefore accepts controller targets a user cannot set with
        // --param.
        exportedIds.insert(info.id);
        defaults[info.id] = info.defaultNormalizedValue;
        // What a user may set: the automatable parameters, not the MIDI controller stand-ins.
        if (!(info.flags & Vst::ParameterInfo::kCanAutomate)) continue;
        userParams.push_back({info.id, rzhost::toUtf8(info.title, 128), info.stepCount,
                              (info.flags & Vst::ParameterInfo::kIsList) != 0});
    }
}

std::vector<std::string> PluginSession::programNames() const {
    std::vector<std::string> names;
    for (int32 index = 0; index <= kMaxProgramIndex; ++index) {
        std::string name;
        // The probe stops at the first index the plug-in refuses.
        if (instance.programName(kProgramList, index, name) != kResultOk) break;
        names.push_back(name);
    }
    // Indices past the last program answer with empty names.
    while (!names.empty() && names.back().empty()) names.pop_back();
    return names;
}

double PluginSession::defaultNormalized(unsigned id) const {
    const auto found = defaults.find(id);
    // An id the plug-in did not report gives 0.0.
    return found == defaults.end() ? 0.0 : found->second;
}

double PluginSession::plainToNormalized(unsigned id, double plain) const {
    return instance.controller()->plainParamToNormalized(id, plain);
}

double PluginSession::normalizedToPlain(unsigned id, double normalized) const {
    return instance.controller()->normalizedParamToPlain(id, normalized);
}

bool PluginSession::textToNormalized(unsigned id, const std::string& text, double& normalized) const {
    Vst::String128 wide{};
    rzhost::toUtf16(text, wide, 128);
    return instance.controller()->getParamValueByString(id, wide, normalized) == kResultOk;
}

std::string PluginSession::normalizedToText(unsigned id, double normalized) const {
    Vst::String128 wide{};
    // A refused value gives "", which never equals a non-empty text in resolveText's round-trip
    // check.
    if (instance.controller()->getParamStringByValue(id, normalized, wide) != kResultOk) return "";
    return rzhost::toUtf8(wide, 128);
}

bool PluginSession::parameterFor(int channel, int number, unsigned& id, std::string& reason) {
    const auto key = std::make_pair(channel, number);
    auto found = assignments.find(key);
    if (found == assignments.end()) {
        Vst::ParamID assigned = 0;
        // Starts as a failure and is replaced only when the plug-in assigns a parameter it
        // reported.
        Assignment a{false, 0, ""};
        if (instance.midiControllerAssignment(kMidiBus, static_cast<int16>(channel),
                                              static_cast<Vst::CtrlNumber>(number), assigned) != kResultOk)
            a.reason = "the plug-in assigns no parameter to them on MIDI channel " + std::to_string(channel + 1);
        else if (!exportedIds.count(assigned))
            a.reason = "the plug-in assigns them parameter " + std::to_string(assigned) + ", which it does not have";
        else
            a = {true, assigned, ""};
        // Answers are cached, failures included, so the plug-in is asked once per channel and
        // controller pair.
        found = assignments.emplace(key, a).first;
    }
    id = found->second.id;
    reason = found->second.reason;
    return found->second.ok;
}

std::string defaultPluginPath() {
    namespace fs = std::filesystem;
    std::vector<fs::path> places;
    std::error_code ec;
    // On Linux this link names rz-render's own executable, and its directory holds a bundle built
    // next to it.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) places.push_back(self.parent_path() / kBundleName);
    const char* home = std::getenv("HOME");
    // With HOME unset this becomes the relative path ".vst3/RZ.vst3".
    const fs::path user = fs::path(home ? home : "") / ".vst3" / kBundleName;
    places.push_back(user);
    places.push_back(fs::path("/usr/lib/vst3") / kBundleName);
    // The first place that is an existing directory wins.
    for (const fs::path& place : places)
        if (fs::is_directory(place, ec)) return place.string();
    // When none exists, the user's path is returned, so a later load failure names it.
    return user.string();
}

}  // namespace rzrender
