// The SDK classes we provide ourselves: the single-component effect, the plug-in factory and the
// module entry points, driven the way a host drives them.

#include "IPlug/VST3/sdk/pluginfactory.h"
#include "IPlug/VST3/sdk/singlecomponenteffect.h"

// The module entry points live in a file built only into the bundle; the test compiles them in
// and supplies the plug-in's two hooks.
#include <gtest/gtest.h>

#include <string>

#include "IPlug/VST3/sdk/moduleexports.cpp"
#include "base/source/fobject.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Counts of how often the module hooks below run, and what InitModule reports. The module-entry
// test zeroes the counts and flips the flag to make one entry fail.
int initModuleCalls = 0;
int deinitModuleCalls = 0;
bool initModuleSucceeds = true;

}  // namespace

// The plug-in hook that the compiled-in module entry calls. It counts each call and returns
// initModuleSucceeds, so a test can choose whether the entry fails.
bool InitModule() {
    ++initModuleCalls;
    return initModuleSucceeds;
}

// The matching exit hook. It counts each call and never reports failure.
bool DeinitModule() {
    ++deinitModuleCalls;
    return true;
}

namespace {

// A plug-in in miniature: the buses of an instrument, added when the host initialises it.
class TestEffect : public SingleComponentEffect {
public:
    // Instances alive right now: the constructor raises it and the destructor lowers it. TearDown
    // expects zero, so a test that leaks a reference, or a failed creation that leaves an object
    // behind, fails there.
    static inline int liveInstances = 0;

    TestEffect() { ++liveInstances; }
    ~TestEffect() override { --liveInstances; }

    // Creation function handed to the factory. The new object is returned through its
    // IAudioProcessor base, which then converts to the FUnknown pointer the factory expects.
    static FUnknown* create(void*) { return static_cast<IAudioProcessor*>(new TestEffect); }

    // The base initialisation runs first, and its failure is passed straight on. Only after it
    // succeeds are the buses added: one stereo audio output and one single-channel event input and
    // output. The bus tests count exactly these.
    tresult PLUGIN_API initialize(FUnknown* context) override {
        const tresult result = SingleComponentEffect::initialize(context);
        if (result != kResultOk) return result;
        addAudioOutput(STR16("Output"), SpeakerArr::kStereo);
        addEventInput(STR16("MIDI Input"), 1);
        addEventOutput(STR16("MIDI Output"), 1);
        return kResultOk;
    }

    // Exposes the base's stored processSetup, so a test can check what setupProcessing kept and
    // what it refused.
    const ProcessSetup& currentSetup() const { return processSetup; }
};

// Something to hand over as a host context whose references can be counted.
class CountedContext : public FObject {};

// Identifier under which SetUp registers TestEffect.
const TUID kTestClassId = INLINE_UID(0xF2AEE70D, 0x00DE4F4E, 0x57657862, 0x525A3031);
// Never registered with a working creation function in SetUp. It stands for a class the factory
// does not know, and later as a second class.
const TUID kUnknownClassId = INLINE_UID(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);

// Narrows a null-terminated UTF-16 string to ASCII by casting each code unit to char. This is
// enough for the plain-ASCII names and versions the tests compare.
std::string toAscii(const char16* text) {
    std::string ascii;
    for (; *text; ++text) ascii += static_cast<char>(*text);
    return ascii;
}

// Recovers the TestEffect behind any of its interface pointers. dynamic_cast yields null for an
// object of another type, so identity checks can compare the results directly.
template <class Interface>
TestEffect* effectBehind(Interface* face) {
    return dynamic_cast<TestEffect*>(face);
}

class SdkStandInsTest : public ::testing::Test {
protected:
    // Each test starts from a fresh factory with one class registered as many-instance. That class
    // carries class flags 2, plus the subcategories, version and SDK version that the info test
    // reads back. If registration fails, the test stops at once.
    void SetUp() override {
        const PFactoryInfo info("Wexbrook", "https://example.org", "mailto:info@example.org", PFactoryInfo::kUnicode);
        factory = new CPluginFactory(info);
        const PClassInfo2 classInfo(kTestClassId, PClassInfo::kManyInstances, "Audio Module Class", "RZ Test", 2,
                                    "Instrument|Synth", "", "1.0.2", "VST 3.7.3");
        ASSERT_TRUE(factory->registerClass(&classInfo, TestEffect::create));
    }

    // Releases the factory unless a test has already released it and cleared the pointer. It then
    // checks that no TestEffect outlived the test.
    void TearDown() override {
        if (factory) factory->release();
        EXPECT_EQ(TestEffect::liveInstances, 0);
    }

    // Creates a TestEffect through the factory as the given interface. The IPtr adopts the
    // reference createInstance handed out (false means no extra addRef), so the object dies with
    // the last IPtr.
    template <class Interface>
    IPtr<Interface> create() {
        void* obj = nullptr;
        const tresult result = factory->createInstance(kTestClassId, Interface::iid, &obj);
        EXPECT_EQ(result, kResultOk);
        return IPtr<Interface>(static_cast<Interface*>(obj), false);
    }

    CPluginFactory* factory = nullptr;
};

// The factory reports back what SetUp gave it through all three info calls. In the wide variant,
// name and versions come out as UTF-16 while category and subcategories stay narrow strings.
TEST_F(SdkStandInsTest, ClassInformationRoundTripsInAsciiAndUnicode) {
    PFactoryInfo factoryInfo;
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Wexbrook");
    EXPECT_STREQ(factoryInfo.email, "mailto:info@example.org");
    EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 1);

    PClassInfo basic;
    ASSERT_EQ(factory->getClassInfo(0, &basic), kResultOk);
    EXPECT_TRUE(FUnknownPrivate::iidEqual(basic.cid, kTestClassId));
    EXPECT_EQ(basic.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(basic.category, "Audio Module Class");
    EXPECT_STREQ(basic.name, "RZ Test");

    PClassInfo2 second;
    ASSERT_EQ(factory->getClassInfo2(0, &second), kResultOk);
    EXPECT_EQ(second.classFlags, 2u);
    EXPECT_STREQ(second.subCategories, "Instrument|Synth");
    EXPECT_STREQ(second.version, "1.0.2");
    EXPECT_STREQ(second.sdkVersion, "VST 3.7.3");

    PClassInfoW wide;
    ASSERT_EQ(factory->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_TRUE(FUnknownPrivate::iidEqual(wide.cid, kTestClassId));
    EXPECT_STREQ(wide.category, "Audio Module Class");
    EXPECT_STREQ(wide.subCategories, "Instrument|Synth");
    EXPECT_EQ(toAscii(wide.name), "RZ Test");
    EXPECT_EQ(toAscii(wide.version), "1.0.2");
    EXPECT_EQ(toAscii(wide.sdkVersion), "VST 3.7.3");

    // With one class registered, only index 0 is valid. Index -1 and index 1 are refused by each
    // info call, just as a null output pointer is.
    for (int32 index : {-1, 1}) {
        EXPECT_EQ(factory->getClassInfo(index, &basic), kInvalidArgument) << index;
        EXPECT_EQ(factory->getClassInfo2(index, &second), kInvalidArgument) << index;
        EXPECT_EQ(factory->getClassInfoUnicode(index, &wide), kInvalidArgument) << index;
    }
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo2(0, nullptr), kInvalidArgument);
}

// Each of these fails without adding a class: an id that is already registered, a missing creation
// function, and a missing description.
TEST_F(SdkStandInsTest, RegistrationRefusesDuplicatesAndIncompleteClasses) {
    const PClassInfo sameId(kTestClassId, 1, "Audio Module Class", "Twin");
    EXPECT_FALSE(factory->registerClass(&sameId, TestEffect::create));
    const PClassInfo other(kUnknownClassId, 1, "Service", "Other");
    EXPECT_FALSE(factory->registerClass(&other, nullptr));
    EXPECT_FALSE(factory->registerClass(static_cast<const PClassInfo*>(nullptr), TestEffect::create));
    ASSERT_EQ(factory->countClasses(), 1);

    // The first-generation description registers too, with empty extended fields.
    ASSERT_TRUE(factory->registerClass(&other, TestEffect::create));
    // The extended view of a first-generation description copies its name and cardinality and
    // leaves the extended strings empty.
    PClassInfo2 second;
    ASSERT_EQ(factory->getClassInfo2(1, &second), kResultOk);
    EXPECT_STREQ(second.name, "Other");
    EXPECT_EQ(second.cardinality, 1);
    EXPECT_STREQ(second.subCategories, "");
    EXPECT_STREQ(second.version, "");
}

// Three creations give three separate objects, one per interface asked for, all counted in
// liveInstances.
TEST_F(SdkStandInsTest, EveryInterfaceLeadsToTheSameObject) {
    auto component = create<IComponent>();
    auto processor = create<IAudioProcessor>();
    auto controller = create<IEditController>();
    ASSERT_TRUE(component && processor && controller);
    EXPECT_EQ(TestEffect::liveInstances, 3);

    TestEffect* effect = effectBehind(component.get());
    ASSERT_NE(effect, nullptr);
    const FUID kInterfaces[] = {FUnknown::iid,        IPluginBase::iid,      IComponent::iid,
                                IAudioProcessor::iid, IEditController::iid,  IEditController2::iid,
                                IUnitInfo::iid,       IConnectionPoint::iid, IProcessContextRequirements::iid};
    // Every listed interface queried on one object returns that same object and adds a reference.
    // Releasing each one right away leaves only the reference component holds, hence a count of 1
    // afterwards.
    for (const FUID& iid : kInterfaces) {
        FUnknown* face = nullptr;
        ASSERT_EQ(component->queryInterface(iid.toTUID(), reinterpret_cast<void**>(&face)), kResultOk);
        EXPECT_EQ(effectBehind(face), effect);
        face->release();
    }
    EXPECT_EQ(effect->getRefCount(), 1);
}

TEST_F(SdkStandInsTest, CreationFailsForUnknownClassOrInterface) {
    // obj starts non-null so the test can see that a failing createInstance resets it to null.
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->createInstance(kUnknownClassId, IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);

    // A known class without the asked-for interface must not leave an instance behind.
    EXPECT_NE(factory->createInstance(kTestClassId, IPluginFactory::iid, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(TestEffect::liveInstances, 0);

    // A null output pointer is refused outright, before any creation.
    EXPECT_EQ(factory->createInstance(kTestClassId, IComponent::iid, nullptr), kInvalidArgument);
}

TEST_F(SdkStandInsTest, TheLastReleaseDeletesTheObject) {
    // take() pulls the raw pointer out of the IPtr without releasing it. The test then holds two
    // references: the creation one and the one from queryInterface. The first release leaves 1 and
    // the object alive; the second reaches 0 and deletes it.
    IComponent* component = create<IComponent>().take();
    ASSERT_NE(component, nullptr);
    IEditController* controller = nullptr;
    ASSERT_EQ(component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)), kResultOk);
    EXPECT_EQ(component->release(), 1u);
    EXPECT_EQ(TestEffect::liveInstances, 1);
    EXPECT_EQ(controller->release(), 0u);
    EXPECT_EQ(TestEffect::liveInstances, 0);
}

TEST_F(SdkStandInsTest, InitializeBuildsTheBusesAndTerminateRemovesThem) {
    auto component = create<IComponent>();
    // No host context is needed for initialize to add the buses.
    ASSERT_EQ(component->initialize(nullptr), kResultOk);

    struct Count {
        MediaType type;
        BusDirection dir;
        int32 expected;
    };
    // Expected counts after initialize: no audio input, since TestEffect adds none, and one bus of
    // each other kind.
    const Count kCounts[] = {{kAudio, kInput, 0}, {kAudio, kOutput, 1}, {kEvent, kInput, 1}, {kEvent, kOutput, 1}};
    for (const Count& c : kCounts)
        EXPECT_EQ(component->getBusCount(c.type, c.dir), c.expected) << c.type << "/" << c.dir;

    BusInfo info{};
    // An existing bus is answered with kResultTrue. The stereo output reports two channels, the
    // main bus type and only the default-active flag.
    ASSERT_EQ(component->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, kOutput);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(toAscii(info.name), "Output");
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    ASSERT_EQ(component->getBusInfo(kEvent, kInput, 0, info), kResultTrue);
    EXPECT_EQ(info.mediaType, kEvent);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(toAscii(info.name), "MIDI Input");

    // A second output, a direction with no buses, and a negative index each give kInvalidArgument.
    // activateBus checks its index the same way.
    EXPECT_EQ(component->getBusInfo(kAudio, kOutput, 1, info), kInvalidArgument);
    EXPECT_EQ(component->getBusInfo(kAudio, kInput, 0, info), kInvalidArgument);
    EXPECT_EQ(component->getBusInfo(kAudio, kOutput, -1, info), kInvalidArgument);
    EXPECT_EQ(component->activateBus(kEvent, kOutput, 0, true), kResultTrue);
    EXPECT_EQ(component->activateBus(kEvent, kOutput, 1, true), kInvalidArgument);

    // terminate removes every bus, so all four counts drop to zero.
    ASSERT_EQ(component->terminate(), kResultOk);
    for (const Count& c : kCounts) EXPECT_EQ(component->getBusCount(c.type, c.dir), 0);

    // A second life after terminate starts from the same buses, not from twice as many.
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(component->terminate(), kResultOk);
}

// Component and controller are one object, so one initialize serves both. A second initialize
// through the controller returns kResultFalse without adding buses. A terminate through the
// controller then removes the component's buses and drops the context reference.
TEST_F(SdkStandInsTest, OneInitializeAndTerminateServeComponentAndController) {
    auto component = create<IComponent>();
    FUnknownPtr<IEditController> controller(component);
    ASSERT_TRUE(controller);
    // owned adopts the new object's initial reference, so its count reads 1 while only this test
    // holds it.
    auto context = owned(new CountedContext);

    ASSERT_EQ(component->initialize(context), kResultOk);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(controller->initialize(context), kResultFalse) << "already initialised";
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);

    ASSERT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(context->getRefCount(), 1) << "terminate lets go of the host context";
}

TEST_F(SdkStandInsTest, BusArrangementsFollowTheExistingBuses) {
    auto processor = create<IAudioProcessor>();
    // The buses exist only after initialize, so the arrangement calls need it first.
    FUnknownPtr<IComponent>(processor)->initialize(nullptr);

    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(processor->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kStereo);
    EXPECT_EQ(processor->getBusArrangement(kInput, 0, arrangement), kInvalidArgument);

    SpeakerArrangement mono = SpeakerArr::kMono;
    // One output arrangement and no inputs match the buses, so it is accepted and replaces the
    // stereo default.
    ASSERT_EQ(processor->setBusArrangements(nullptr, 0, &mono, 1), kResultTrue);
    ASSERT_EQ(processor->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kMono);

    SpeakerArrangement two[] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    // Two outputs, an input where there is no input bus, or an input count with a null array are
    // all refused. The mono arrangement accepted before stays.
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, two, 2), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(two, 1, two, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(nullptr, 1, two, 1), kInvalidArgument);
    ASSERT_EQ(processor->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kMono) << "a refused request changes nothing";
    FUnknownPtr<IComponent>(processor)->terminate();
}

// Defaults of the base when TestEffect overrides nothing: no controller class, no context
// requirements, no latency and no tail.
TEST_F(SdkStandInsTest, ProcessorDefaults) {
    auto processor = create<IAudioProcessor>();
    FUnknownPtr<IComponent> component(processor);
    FUnknownPtr<IProcessContextRequirements> requirements(processor);
    ASSERT_TRUE(component && requirements);

    TUID controllerClass{};
    EXPECT_EQ(component->getControllerClassId(controllerClass), kNotImplemented);
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0u);
    EXPECT_EQ(processor->getLatencySamples(), 0u);
    EXPECT_EQ(processor->getTailSamples(), kNoTail);

    // A setup with single-precision samples is accepted and stored whole.
    ProcessSetup setup{kOffline, kSample32, 256, 44100.0};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    const ProcessSetup& stored = effectBehind(processor.get())->currentSetup();
    EXPECT_EQ(stored.processMode, kOffline);
    EXPECT_EQ(stored.maxSamplesPerBlock, 256);
    EXPECT_EQ(stored.sampleRate, 44100.0);

    // Without an override only single precision is offered, and a setup asking for more fails.
    EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultFalse);
    // Asked for 64-bit samples, setupProcessing returns kResultFalse and the stored setup keeps
    // its 44100 Hz rate.
    ProcessSetup doubles{kRealtime, kSample64, 512, 48000.0};
    EXPECT_EQ(processor->setupProcessing(doubles), kResultFalse);
    EXPECT_EQ(stored.sampleRate, 44100.0);
}

TEST_F(SdkStandInsTest, HostContextIsKeptAndReplacedWithBalancedReferences) {
    // Each context starts with the one reference owned holds. The factory adds one when it stores
    // a context. It gives that back when it stores another one or is destroyed.
    auto first = owned(new CountedContext);
    auto second = owned(new CountedContext);
    EXPECT_EQ(factory->getHostContext(), nullptr);

    ASSERT_EQ(factory->setHostContext(first), kResultOk);
    EXPECT_EQ(factory->getHostContext(), first.get()->unknownCast());
    EXPECT_EQ(first->getRefCount(), 2);

    ASSERT_EQ(factory->setHostContext(second), kResultOk);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 2);

    // The test releases the factory itself and clears the pointer, so TearDown does not release it
    // a second time.
    factory->release();
    factory = nullptr;
    EXPECT_EQ(second->getRefCount(), 1) << "the factory lets go of its context when it dies";
}

TEST_F(SdkStandInsTest, TheModuleFactoryPointerIsClearedWithTheFactory) {
    // gPluginFactory is assigned without a reference of its own. The extra addRef and release show
    // that a release that is not the last leaves it in place. The final release clears it along
    // with the factory.
    gPluginFactory = factory;
    factory->addRef();
    EXPECT_EQ(factory->release(), 1u);
    EXPECT_EQ(gPluginFactory, factory);
    factory->release();
    factory = nullptr;
    EXPECT_EQ(gPluginFactory, nullptr);
}

// Without its one definition of each identifier this test would not even link.
TEST(InterfaceIdentifiers, ViewAndRunLoopIdentifiersCarryTheirDeclaredValues) {
    // Each case pairs the FUID defined for an interface with the TUID constant declared for it.
    // Both must hold the same bytes.
    struct Case {
        const FUID& defined;
        const TUID& declared;
        const char* name;
    };
    const Case kCases[] = {
        {IPlugView::iid, IPlugView_iid, "IPlugView"},
        {IPlugFrame::iid, IPlugFrame_iid, "IPlugFrame"},
        {IPlugViewContentScaleSupport::iid, IPlugViewContentScaleSupport_iid, "IPlugViewContentScaleSupport"},
        {Linux::IRunLoop::iid, Linux::IRunLoop_iid, "IRunLoop"},
        {Linux::IEventHandler::iid, Linux::IEventHandler_iid, "IEventHandler"},
        {Linux::ITimerHandler::iid, Linux::ITimerHandler_iid, "ITimerHandler"},
    };
    for (const Case& c : kCases) EXPECT_TRUE(FUnknownPrivate::iidEqual(c.defined.toTUID(), c.declared)) << c.name;
}

TEST(ModuleEntry, OnlyTheFirstEntryAndTheLastExitReachThePlugIn) {
    // The counters are globals shared across the process, so the test zeroes them first.
    initModuleCalls = deinitModuleCalls = 0;
    EXPECT_FALSE(ModuleExit()) << "an exit without an entry is refused";

    initModuleSucceeds = false;
    // The failed entry does call InitModule. It counts as the first of the two calls checked
    // below, while the second successful entry makes no call.
    EXPECT_FALSE(ModuleEntry(nullptr));
    initModuleSucceeds = true;
    EXPECT_TRUE(ModuleEntry(nullptr)) << "a failed entry is not counted, so the next one retries";
    EXPECT_TRUE(ModuleEntry(nullptr));
    EXPECT_EQ(initModuleCalls, 2);

    // Two successful entries need two exits. Only the second reaches DeinitModule, and a third
    // exit is refused without calling it.
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(deinitModuleCalls, 0);
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(deinitModuleCalls, 1);
    EXPECT_FALSE(ModuleExit());
    EXPECT_EQ(deinitModuleCalls, 1);
}

}  // namespace
