#pragma once
// A whole instrument with its editor open in the windowless drawing context: the layout runs as it
// does in a host, the pictures come from the built bundle, and the test plays the user by calling
// the context's mouse entry points in design units. Every notification the instrument sends the
// host is recorded.

#include <filesystem>
#include <string>
#include <vector>

#include "rz.h"
#include "rz_fixture.h"
#include "windowless_graphics.h"

namespace rztest {

// The editor's pictures are found in the shared-resources folder of the (temporary) home.
inline void shareBundleResources() {
    useTemporaryHome();
    const std::filesystem::path shared = std::filesystem::path(std::getenv("HOME")) / "Music" / "RZ" / "Resources";
    if (std::filesystem::exists(shared)) return;
    std::filesystem::create_directories(shared.parent_path());
    std::filesystem::create_directory_symlink(std::filesystem::path(RZ_TEST_BUNDLE) / "Contents" / "Resources", shared);
}

class RecordingRZ : public RZ {
public:
    RecordingRZ() : RZ(iplug::InstanceInfo{}) {}

    void BeginInformHostOfParamChange(int paramIdx) override {
        edits.push_back({'B', paramIdx, 0.0});
        RZ::BeginInformHostOfParamChange(paramIdx);
    }
    void InformHostOfParamChange(int paramIdx, double normalizedValue) override {
        edits.push_back({'P', paramIdx, normalizedValue});
        RZ::InformHostOfParamChange(paramIdx, normalizedValue);
    }
    void EndInformHostOfParamChange(int paramIdx) override {
        edits.push_back({'E', paramIdx, 0.0});
        RZ::EndInformHostOfParamChange(paramIdx);
    }

    std::vector<Edit> edits;
};

// The instrument with its editor open in a windowless context made as the instrument makes its
// own: half the design size, 60 frames per second, scale 1.
class OpenEditor {
public:
    OpenEditor() {
        rz.OnParamReset(iplug::kReset);
        rz.mMakeGraphicsFunc = [this]() -> IGraphics* { return new WindowlessGraphics(rz, 680, 496); };
        open();
    }
    ~OpenEditor() { close(); }

    void open() { rz.OpenWindow(reinterpret_cast<void*>(1), &loop); }
    void close() { rz.CloseWindow(); }

    WindowlessGraphics& ui() { return *static_cast<WindowlessGraphics*>(rz.GetUI()); }

    // The control attached with its top-left corner at the point, as the layout table places it.
    IControl* controlAt(int left, int top) {
        for (int i = 0; i < ui().NControls(); ++i) {
            IControl* c = ui().GetControl(i);
            if (c->GetRECT().L == left && c->GetRECT().T == top) return c;
        }
        return nullptr;
    }

private:
    // Before the instrument reads its settings and the editor its pictures.
    struct Home {
        Home() { shareBundleResources(); }
    } home;

public:
    IdleRunLoop loop;
    RecordingRZ rz;
};

}  // namespace rztest
