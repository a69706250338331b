#pragma once
// A drawing context without a window system, for driving the editor's controls and commands in
// tests: message-box answers, file-dialog answers and menu choices come from a script, and every
// box, dialog, menu, URL, cursor and window resize is recorded. The record outlives the context,
// so a test can still read it after the instrument closed its editor.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "IGraphics.h"
#include "Platform/EditorRunLoop.h"
#include "wdlstring.h"

namespace editortest {

using iplug::igraphics::ECursor;
using iplug::igraphics::EFileAction;
using iplug::igraphics::EMsgBoxType;
using iplug::igraphics::IPopupMenu;
using iplug::igraphics::IRECT;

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

struct Script {
    // Answers of Yes/No boxes, in order (OK boxes need none).
    std::deque<int> boxAnswers;
    // Full paths chosen in file dialogs, in order; "" cancels.
    std::deque<std::string> fileAnswers;
    // Texts of the items to choose, from the top menu down into sub-menus; empty dismisses.
    std::deque<std::vector<std::string>> menuChoices;
    // Runs while the next modal box or file dialog is open, as a host acting meanwhile would.
    std::function<void()> whileModal;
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
    std::vector<Box> boxes;
    std::vector<Dialog> dialogs;
    std::vector<MenuShown> menus;
    std::vector<IRECT> menuAnchors;
    std::vector<std::string> urls;
    std::vector<ECursor> cursors;
    int platformResizes = 0;
};

class ScriptedGraphics : public iplug::igraphics::IGraphics {
public:
    ScriptedGraphics(iplug::igraphics::IGEditorDelegate& delegate, Script& script, Record& record)
        : IGraphics(delegate, 680, 496, 60, 1.f), mScript(script), mRecord(record) {}

    void* OpenWindow(void* parent) override {
        mOpen = true;
        OnWindowOpened();
        return parent;
    }
    void CloseWindow() override { mOpen = false; }
    bool WindowIsOpen() const override { return mOpen; }
    void PlatformResize() override { ++mRecord.platformResizes; }
    void SetMouseCursor(ECursor cursor) override { mRecord.cursors.push_back(cursor); }
    void HideMouseCursor(bool) override {}

    int ShowMessageBox(const char* title, const char* text, EMsgBoxType type) override {
        mRecord.boxes.push_back({title, text, type});
        int answer = iplug::igraphics::kOK;
        if (type == EMsgBoxType::kMB_YESNO) {
            if (mScript.boxAnswers.empty()) {
                ADD_FAILURE() << "unscripted question: " << title;
                answer = iplug::igraphics::kNO;
            } else {
                answer = mScript.boxAnswers.front();
                mScript.boxAnswers.pop_front();
            }
        }
        RunWhileModal();  // may delete this context: nothing of it is touched afterwards
        return answer;
    }

    void PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action, const char* extension) override {
        mRecord.dialogs.push_back({action, path.Get(), fileName.Get(), extension});
        std::string answer;
        if (mScript.fileAnswers.empty()) {
            ADD_FAILURE() << "unscripted file dialog";
        } else {
            answer = mScript.fileAnswers.front();
            mScript.fileAnswers.pop_front();
        }
        fileName.Set(answer.c_str());
        path.Set(
            answer.substr(0, answer.find_last_of('/') == std::string::npos ? 0 : answer.find_last_of('/')).c_str());
        RunWhileModal();
    }

    bool OpenURL(const char* url) override {
        mRecord.urls.push_back(url);
        return true;
    }

protected:
    IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& anchor) override {
        mRecord.menus.push_back({MenuShown::of(menu)});
        mRecord.menuAnchors.push_back(anchor);
        std::vector<std::string> choice;
        if (mScript.menuChoices.empty()) {
            ADD_FAILURE() << "unscripted menu";
        } else {
            choice = mScript.menuChoices.front();
            mScript.menuChoices.pop_front();
        }
        return Choose(menu, choice);
    }

    void CreatePlatformTextEntry(iplug::igraphics::IControl&, const iplug::igraphics::IText&, const IRECT&, const char*,
                                 int) override {}

private:
    static IPopupMenu* Choose(IPopupMenu& menu, const std::vector<std::string>& path) {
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
    }

    void RunWhileModal() {
        if (mScript.whileModal) {
            auto act = std::move(mScript.whileModal);
            mScript.whileModal = nullptr;
            act();
        }
    }

    Script& mScript;
    Record& mRecord;
    bool mOpen = false;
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

}  // namespace editortest
