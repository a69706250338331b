#pragma once
// The built bundle as a DAW meets it: the module loaded through its exported entry points, its
// factory, and instances taken through initialize .. setProcessing(true), all under a temporary
// home so that instances read and write their settings there and never in the user's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "host/factory.h"
#include "host/hostcontext.h"
#include "host/module.h"
#include "host/plugin.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "test_home.h"

class BundleTest : public ::testing::Test {
protected:
    static constexpr double kSampleRate = 48000.0;
    static constexpr Steinberg::int32 kBlock = 512;

    void SetUp() override {
        const rzhost::Status loaded = module.load(RZ_TEST_BUNDLE);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        factory = std::make_unique<rzhost::Factory>(module.factory());
    }

    void TearDown() override {
        factory.reset();
        module.unload();
    }

    // Takes a new instance of the one class up to processing, in 32 or 64 bits, the way a DAW
    // does: it also activates the buses the plug-in marks as active by default.
    void Open(rzhost::Plugin& plugin, Steinberg::int32 bits = 32) {
        using namespace Steinberg;
        ASSERT_TRUE(plugin.create(*factory, 0).ok());
        ASSERT_EQ(plugin.initialize(host), kResultOk);
        ASSERT_EQ(plugin.setComponentHandler(), kResultOk);
        ASSERT_EQ(plugin.setBusArrangements({}, {Vst::SpeakerArr::kStereo}), kResultOk);
        ActivateBuses(plugin);
        ASSERT_EQ(plugin.setupProcessing(kSampleRate, kBlock, bits), kResultOk);
        ASSERT_EQ(plugin.setActive(true), kResultOk);
        ASSERT_EQ(plugin.setProcessing(true), kResultOk);
    }

    static void ActivateBuses(rzhost::Plugin& plugin) {
        using namespace Steinberg::Vst;
        for (MediaType media : {kAudio, kEvent})
            for (BusDirection direction : {kInput, kOutput})
                for (Steinberg::int32 i = 0; i < plugin.component()->getBusCount(media, direction); ++i) {
                    BusInfo bus{};
                    if (plugin.component()->getBusInfo(media, direction, i, bus) == Steinberg::kResultOk &&
                        (bus.flags & BusInfo::kDefaultActive))
                        plugin.component()->activateBus(media, direction, i, true);
                }
    }

    // Largest absolute sample of every output channel over `blocks` blocks; what was queued goes
    // into the first block.
    static double Peak(rzhost::Plugin& plugin, int blocks = 8) {
        double peak = 0.0;
        for (int b = 0; b < blocks; ++b) {
            if (plugin.process(kBlock) != Steinberg::kResultOk) return -1.0;
            for (Steinberg::int32 c = 0; c < plugin.outputChannelCount(); ++c)
                for (double sample : plugin.outputChannel(c)) peak = std::max(peak, std::abs(sample));
        }
        return peak;
    }

    // First member: it must outlive every instance and the module.
    ScopedTestHome home;
    rzhost::Module module;
    std::unique_ptr<rzhost::Factory> factory;
    Steinberg::IPtr<rzhost::HostContext> host = Steinberg::owned(new rzhost::HostContext());
};
