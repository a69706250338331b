#pragma once
// A real instrument in a temporary home, with its editor opened on the windowless drawing context:
// the options button and the window-size background laid out where the editor places them, and
// presses on them routed by the context as a user's would be.

#include <memory>
#include <string>
#include <vector>

#include "WDL/swell/swell-ini.h"
#include "config_home.h"
#include "rz.commands.h"
#include "rz.h"
#include "rz.layout.h"
#include "rz.optionmenu.h"
#include "rz.sizemenu.h"
#include "windowless_graphics.h"

namespace editortest {

using iplug::igraphics::IRECT;
using rztest::IdleRunLoop;
using rztest::MenuShown;
using rztest::Record;
using rztest::Script;
using rztest::WindowlessGraphics;

struct Release {
    void operator()(RZ* rz) const { rz->release(); }
};
using Instrument = std::unique_ptr<RZ, Release>;

// Design positions a few units inside the options button and on the bare background.
constexpr float kOptionsX = 1100.f, kOptionsY = 40.f;
constexpr float kBackgroundX = 40.f, kBackgroundY = 960.f;

class EditorSession {
public:
    // `configuration` is the text of the settings file the instrument starts with; none when empty.
    explicit EditorSession(const std::string& configuration = "") : rz(startInstrument(configuration)) {
        install(*rz);
        open();
    }
    ~EditorSession() { rz->CloseWindow(); }

    // Another instrument in the same process and home, with its own editor on the same script.
    Instrument anotherInstrument() {
        Instrument other(new RZ(iplug::InstanceInfo{}));
        install(*other);
        other->OpenWindow(&parentWindow, &loop);
        return other;
    }

    void open() { rz->OpenWindow(&parentWindow, &loop); }
    void close() { rz->CloseWindow(); }
    iplug::igraphics::IGraphics& ui() const { return *rz->GetUI(); }

    // Presses the options button (left or right) and chooses the item at `path` in its menu.
    void choose(const std::vector<std::string>& path, bool rightButton = false) {
        script.menuAnswers.push_back(rztest::ChoosePath(path));
        press(kOptionsX, kOptionsY, rightButton);
    }

    // The menu shown by the last press of the options button.
    const MenuShown& lastMenu() const { return record.menus.back(); }

    // A press and release at a design position, as long as the editor stays open.
    void press(float x, float y, bool rightButton) {
        const iplug::igraphics::IMouseMod mod(!rightButton, rightButton);
        ui().OnMouseDown(x, y, mod);
        if (rz->GetUI()) ui().OnMouseUp(x, y, mod);
    }

    std::string configKey(const char* section, const char* key) const {
        char value[1024];
        GetPrivateProfileString(section, key, "<missing>", value, sizeof value, home.configFile().c_str());
        return value;
    }

    ConfigHome home;  // first, so that the instrument reads its settings there
    Script script;
    Record record;
    IdleRunLoop loop;
    int parentWindow = 0;
    Instrument rz;

private:
    // A new process's first command sets the editors' folders from its instrument.
    RZ* startInstrument(const std::string& configuration) {
        if (!configuration.empty()) ConfigHome::writeFile(home.configFile(), configuration);
        File::forgetFolders();
        return new RZ(iplug::InstanceInfo{});
    }

    void install(RZ& instrument) {
        instrument.mMakeGraphicsFunc = [this, &instrument]() -> iplug::igraphics::IGraphics* {
            return new WindowlessGraphics(instrument, script, record, 680, 496);
        };
        instrument.mLayoutFunc = [&instrument](iplug::igraphics::IGraphics* g) {
            g->AttachControl(new IWXSizeContextControl(IRECT(0, 0, layout::kWidth, layout::kHeight), -55));
            g->SetScaleConstraints(0.25f, 2.f);
            g->Resize(layout::kWidth, layout::kHeight, instrument.windowScale());
            g->AttachControl(new IWXOptionMenu(IRECT(1096, 36, 1192, 76)));
        };
    }
};

}  // namespace editortest
