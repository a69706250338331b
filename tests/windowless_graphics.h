#pragma once
// A drawing context without a window system, for every suite that drives the toolkit or the
// editor without X: message-box answers, file-dialog answers and menu choices come from a script,
// and every box, dialog, menu, text field, URL, cursor and window resize is recorded. The script
// and the record may belong to the test, so that they outlive a context the instrument closed.
// Beside it: a delegate that records the edits it receives, a host loop that never fires, and a
// plain control that counts its clicks and draws.

#include <cairo.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "Platform/EditorRunLoop.h"
#include "wdlstring.h"

namespace rztest {

using namespace iplug::igraphics;

// One call on the edit path to the host: 'B'egin, 'P'erform (with value), 'E'nd, 'M'enu.
struct Edit {
    char kind;
    int paramIdx;
    double value;
    bool operator==(const Edit& o) const { return kind == o.kind && paramIdx == o.paramIdx && value == o.value; }
};

inline std::ostream& operator<<(std::ostream& out, const Edit& e) {
    return out << e.kind << "(" << e.paramIdx << ", " << e.value << ")";
}

class RecordingDelegate : public IGEditorDelegate {
public:
    explicit RecordingDelegate(int nParams) : IGEditorDelegate(nParams) {}

    void BeginInformHostOfParamChangeFromUI(int paramIdx) override { edits.push_back({'B', paramIdx, 0.0}); }
    void SendParameterValueFromUI(int paramIdx, double normalized) override {
        edits.push_back({'P', paramIdx, normalized});
        GetParam(paramIdx)->SetNormalized(normalized);
    }
    void EndInformHostOfParamChangeFromUI(int paramIdx) override { edits.push_back({'E', paramIdx, 0.0}); }
    bool EditorContextMenu(int paramIdx, float x, float y) override {
        edits.push_back({'M', paramIdx, static_cast<double>(x + y)});
        return hostHasMenu;
    }

    std::vector<Edit> edits;
    bool hostHasMenu = true;
};

// A host loop that never fires: the editor under test is driven by direct calls.
class IdleRunLoop : public iplug::platform::EditorRunLoop {
public:
    Handle WatchFileDescriptor(int, std::function<void()>) override { return ++mNext; }
    Handle StartTimer(int, std::function<void()>) override { return ++mNext; }
    void Stop(Handle) override {}

private:
    Handle mNext = 0;
};

// A menu as it was shown: each item's text, flags and sub-menu.
struct MenuShown {
    struct Item {
        std::string text;
        int flags = 0;
        std::vector<Item> submenu;
    };
    std::vector<Item> items;

    static std::vector<Item> of(const IPopupMenu& menu) {
        std::vector<Item> items;
        for (int i = 0; i < menu.NItems(); ++i) {
            const IPopupMenu::Item& item = *menu.GetItem(i);
            items.push_back(
                {item.GetText(), item.GetFlags(), item.GetSubmenu() ? of(*item.GetSubmenu()) : std::vector<Item>{}});
        }
        return items;
    }
};

// How a shown menu is answered: the menu or sub-menu holding the choice (its chosen index set), or
// nullptr when dismissed.
using MenuAnswer = std::function<IPopupMenu*(IPopupMenu& menu)>;

inline MenuAnswer Dismiss() {
    return [](IPopupMenu&) -> IPopupMenu* { return nullptr; };
}

// The item at an index of the top menu.
inline MenuAnswer ChooseIndex(int index) {
    return [index](IPopupMenu& menu) {
        menu.SetChosenItemIdx(index);
        return &menu;
    };
}

// The item reached by these texts, from the top menu down into sub-menus.
inline MenuAnswer ChoosePath(const std::vector<std::string>& path) {
    return [path](IPopupMenu& menu) -> IPopupMenu* {
        IPopupMenu* current = &menu;
        for (size_t level = 0; level < path.size(); ++level) {
            int index = -1;
            for (int i = 0; i < current->NItems(); ++i)
                if (path[level] == current->GetItemText(i)) index = i;
            if (index < 0) {
                ADD_FAILURE() << "no menu item " << path[level];
                return nullptr;
            }
            if (level + 1 == path.size()) {
                current->SetChosenItemIdx(index);
                return current;
            }
            current = current->GetItem(index)->GetSubmenu();
            if (!current) {
                ADD_FAILURE() << path[level] << " has no sub-menu";
                return nullptr;
            }
        }
        return nullptr;
    };
}

struct Script {
    // Answers of Yes/No boxes, in order (OK boxes need none).
    std::deque<int> boxAnswers;
    // Full paths chosen in file dialogs, in order; "" cancels.
    std::deque<std::string> fileAnswers;
    // Answers of the menus, in order.
    std::deque<MenuAnswer> menuAnswers;
    // Run while the next box or file dialog, or the next menu, is open, as a host acting meanwhile
    // would (closing the editor, say).
    std::function<void()> whileModal;
    std::function<void()> whileMenu;
};

struct Record {
    struct Box {
        std::string title, text;
        EMsgBoxType type;
    };
    struct Dialog {
        EFileAction action;
        std::string folder, name, extension;
    };
    struct TextEntry {
        IControl* caller;
        IRECT bounds;
        std::string initial;
        int maxLength;
    };
    std::vector<Box> boxes;
    std::vector<Dialog> dialogs;
    std::vector<MenuShown> menus;
    std::vector<IRECT> menuAnchors;
    std::vector<TextEntry> textEntries;
    std::vector<std::string> urls;
    std::vector<ECursor> cursors;
    bool cursorHidden = false;
    int platformResizes = 0;
};

class WindowlessGraphics : public IGraphics {
public:
    // Answers from the test's script, calls into the test's record.
    WindowlessGraphics(IGEditorDelegate& dlg, Script& testScript, Record& testRecord, int w, int h, float scale = 1.f)
        : IGraphics(dlg, w, h, kDefaultFPS, scale), script(testScript), record(testRecord) {}
    // With a script and a record of its own.
    WindowlessGraphics(IGEditorDelegate& dlg, int w, int h, float scale = 1.f)
        : WindowlessGraphics(dlg, mOwnScript, mOwnRecord, w, h, scale) {}

    void* OpenWindow(void*) override {
        mOpen = true;
        OnWindowOpened();
        return this;
    }
    void CloseWindow() override { mOpen = false; }
    bool WindowIsOpen() const override { return mOpen; }
    void PlatformResize() override { ++record.platformResizes; }
    void SetMouseCursor(ECursor cursor) override { record.cursors.push_back(cursor); }
    void HideMouseCursor(bool hide) override { record.cursorHidden = hide; }
    // The pointer's shape last set.
    ECursor Cursor() const { return record.cursors.empty() ? ECursor::ARROW : record.cursors.back(); }

    int ShowMessageBox(const char* title, const char* text, EMsgBoxType type) override {
        record.boxes.push_back({title, text, type});
        int answer = kOK;
        if (type == EMsgBoxType::kMB_YESNO) answer = Next<int>(script.boxAnswers, kNO, title);
        RunOnce(script.whileModal);  // may delete this context: nothing of it is touched afterwards
        return answer;
    }

    void PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action, const char* extension) override {
        record.dialogs.push_back({action, path.Get(), fileName.Get(), extension});
        const std::string answer = Next(script.fileAnswers, std::string(), "file dialog");
        const size_t separator = answer.find_last_of('/');
        fileName.Set(answer.c_str());
        path.Set(answer.substr(0, separator == std::string::npos ? 0 : separator).c_str());
        RunOnce(script.whileModal);
    }

    bool OpenURL(const char* url) override {
        record.urls.push_back(url);
        return true;
    }

    // Draws what is dirty as the window's frame timer does, clearing the marks drawn.
    void drawFrame() {
        IRECT area;
        if (!IsDirty(area)) return;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WindowWidth(), WindowHeight());
        cairo_t* cr = cairo_create(surface);
        Draw(cr, area);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    // A left (or right) press and release at a design point, as a user's click.
    void click(float x, float y, bool right = false) {
        const IMouseMod mod(!right, right);
        OnMouseDown(x, y, mod);
        OnMouseUp(x, y, mod);
    }

    Script& script;
    Record& record;

protected:
    IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& anchor) override {
        record.menus.push_back({MenuShown::of(menu)});
        record.menuAnchors.push_back(anchor);
        IPopupMenu* chosen = Next(script.menuAnswers, Dismiss(), "menu")(menu);
        RunOnce(script.whileMenu);
        return chosen;
    }

    // Recorded and left open: the test commits it through SetTextFromTextEntry.
    void CreatePlatformTextEntry(IControl& caller, const IText&, const IRECT& bounds, const char* initial,
                                 int maxLength) override {
        record.textEntries.push_back({&caller, bounds, initial, maxLength});
    }

private:
    // The next scripted answer; an unscripted question fails the test and gets the fallback.
    template <typename Answer>
    static Answer Next(std::deque<Answer>& answers, Answer fallback, const char* question) {
        if (answers.empty()) {
            ADD_FAILURE() << "unscripted " << question;
            return fallback;
        }
        Answer answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }

    static void RunOnce(std::function<void()>& action) {
        if (!action) return;
        auto act = std::move(action);
        action = nullptr;
        act();
    }

    Script mOwnScript;
    Record mOwnRecord;
    bool mOpen = false;
};

// A bitmap-free control whose clicks and draws are counted.
class ProbeControl : public IControl {
public:
    explicit ProbeControl(const IRECT& r, int paramIdx = kNoParameter) : IControl(r, paramIdx) {}
    void Draw(IGraphics& g) override {
        ++draws;
        g.FillRect(color, GetRECT());
    }
    void OnMouseDown(float, float, const IMouseMod&) override { ++presses; }
    int presses = 0;
    int draws = 0;
    IColor color = COLOR_WHITE;
};

// The pixel of an ARGB32 surface at (x, y) as 0xAARRGGBB.
inline uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

}  // namespace rztest
