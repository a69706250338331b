#pragma once
// The editor view a host embeds: it opens and closes the editor inside the host's X11 window,
// reports and constrains the editor size, passes the display scale on and translates the host's
// key events. Behaviour lives in the plug-in object; the view only translates.

#include <memory>

#include "IEditorSnapshot.h"
#include "IPlugStructs.h"
#include "Platform/LinuxEditorRunLoop.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/common/pluginview.h"

namespace iplug {

class IPlugVST3;

// A host key event as the editor's key press. `spaceBarOnly` is for a host that keeps every key
// but the space bar for itself. False when the key goes back to the host untouched.
bool TranslateVST3Key(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers, bool spaceBarOnly,
                      IKeyPress& out);

class IPlugVST3View final : public Steinberg::CPluginView,
                            public Steinberg::IPlugViewContentScaleSupport,
                            public IEditorSnapshot {
public:
    // Holds a reference on the plug-in for its whole life.
    explicit IPlugVST3View(IPlugVST3& plug);
    // A host that releases the view without removing it first still gets the editor closed.
    ~IPlugVST3View() override;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    // Opens the editor in the host's window. A host that hands the frame over only after this
    // gets the editor when the frame arrives.
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API canResize() override;
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                            Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;
    Steinberg::tresult PLUGIN_API writePNG(const char* path) override;

    // Asks the host's frame to give the view this size; ignored until the view is attached and
    // the host has handed it a frame.
    void Resize(int width, int height);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    OBJ_METHODS(IPlugVST3View, Steinberg::CPluginView)
    REFCOUNT_METHODS(Steinberg::CPluginView)

private:
    // Takes the run loop from the frame and opens the editor in the attached window.
    bool OpenEditor();
    void CloseEditor();
    Steinberg::tresult ForwardKey(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers,
                                  bool down);

    IPlugVST3& mPlug;
    // The host's run loop while this view's editor is open; it outlives the editor's watches and
    // timers.
    std::unique_ptr<platform::LinuxEditorRunLoop> mRunLoop;
};

}  // namespace iplug
