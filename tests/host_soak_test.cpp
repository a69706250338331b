// The controller's answers to values a host should not send.

#include <cmath>
#include <limits>

#include "host_bundle.h"
#include "rz.param.h"

using namespace Steinberg;

namespace {

constexpr Vst::ParamID kFirstControllerProxy = 65538;

// The controller refuses NaN and keeps the value it had; infinities are the ends of the range.
TEST_F(BundleTest, ControllerRefusesNotANumber) {
    rzhost::Plugin plugin;
    Open(plugin);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        tresult result;
        double held;
    };
    const Case cases[] = {
        {0.25, kResultOk, 0.25}, {std::nan(""), kResultFalse, 0.25}, {kInf, kResultOk, 1.0}, {-kInf, kResultOk, 0.0}};
    for (Vst::ParamID id : {Vst::ParamID(kVolumeEnsemble), kFirstControllerProxy + 1})
        for (const Case& c : cases) {
            EXPECT_EQ(plugin.setParamNormalized(id, c.value), c.result) << id << " " << c.value;
            EXPECT_EQ(plugin.getParamNormalized(id), c.held) << id << " " << c.value;
        }
}

}  // namespace
