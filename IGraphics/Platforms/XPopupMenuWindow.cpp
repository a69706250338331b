/*
 * Shows a popup menu as a stack of override-redirect windows, one Level per open depth: the root
 * menu is at the front, the deepest sub-menu at the back. Run turns the editor-relative anchor (or
 * the pointer position) into screen coordinates, opens the root level and grabs the input on it.
 * It then lets the host's RunModal feed HandleEvent until mFinished is set. Motion, press, release
 * and key handlers move highlights, open or close deeper levels through OpenSubmenu and
 * CloseLevelsAbove, and end in Choose, which marks the chosen item on its menu and keeps that menu
 * in mResult. Requests that may hit a vanished window run inside an XErrorTrap.
 */
#include "XPopupMenuWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>

#include "CairoColour.h"
#include "Platforms/XErrorTrap.h"
#include "Platforms/XInputGrab.h"

namespace iplug {
namespace igraphics {
namespace {

constexpr long kMenuEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
// Moving this far with the button still held after the menu opened makes the release a choice.
constexpr int kDragDistance = 4;

constexpr unsigned kBackground = 0xF4F4F4;
constexpr unsigned kFrame = 0x8C8C8C;
constexpr unsigned kText = 0x1A1A1A;
constexpr unsigned kDisabledText = 0xA0A0A0;
constexpr unsigned kHighlight = 0x3A6FC4;
constexpr unsigned kHighlightText = 0xFFFFFF;
constexpr unsigned kSeparator = 0xC8C8C8;

}  // namespace

// Holding the display lets the level windows be destroyed even if the editor closes first.
XPopupMenuWindow::XPopupMenuWindow(XModalHost& host, IPopupMenu& menu)
    : mHost(host), mDisplayHold(host.HoldDisplay()), mDisplay(host.GetDisplay()), mRoot(menu) {}

XPopupMenuWindow::~XPopupMenuWindow() {
    // Destroys every level that is still open, trapped because the windows may already be gone.
    XErrorTrap trap(mDisplay);
    CloseLevelsAbove(0);
}

IPopupMenu* XPopupMenuWindow::Run(const IRECT* anchor, float scale) {
    // An empty root menu opens nothing. The screen size is cached because every level is placed
    // against it.
    if (mRoot.NItems() == 0) return nullptr;
    const int screen = DefaultScreen(mDisplay);
    mScreenWidth = static_cast<float>(DisplayWidth(mDisplay, screen));
    mScreenHeight = static_cast<float>(DisplayHeight(mDisplay, screen));

    IRECT screenAnchor;
    {
        XErrorTrap trap(mDisplay);
        Window child;
        int originX = 0, originY = 0;
        // The anchor is in editor units scaled by `scale`, offset by the editor's origin on the
        // root. Example: origin (200, 100), anchor L 10 and scale 2 give a screen left of 220. The
        // pointer position goes into mOpenX/mOpenY, the origin of OnMotion's drag test, and
        // without an anchor a zero-size rect at the pointer is used.
        XTranslateCoordinates(mDisplay, mHost.GetEditorWindow(), DefaultRootWindow(mDisplay), 0, 0, &originX, &originY,
                              &child);
        Window root, pointerChild;
        int windowX, windowY;
        unsigned state;
        XQueryPointer(mDisplay, DefaultRootWindow(mDisplay), &root, &pointerChild, &mOpenX, &mOpenY, &windowX, &windowY,
                      &state);
        // Syncs, and gives up when either query failed, for example because the editor window is
        // gone.
        if (trap.Failed()) return nullptr;
        screenAnchor = anchor ? IRECT(originX + anchor->L * scale, originY + anchor->T * scale,
                                      originX + anchor->R * scale, originY + anchor->B * scale)
                              : IRECT(mOpenX, mOpenY, mOpenX, mOpenY);
    }
    // Cleared so that a choice from an earlier showing does not survive a dismissal.
    mRoot.SetChosenItemIdx(IPopupMenu::kNoChoice);
    OpenLevel(mRoot, screenAnchor, false);
    // The grab goes to the root level after it is mapped, and XInputGrab retries until the server
    // allows it. It is released when Run returns, while the level windows stay until the
    // destructor.
    const XInputGrab grab(mDisplay, mLevels.front()->window, ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
    if (!grab.Held()) return nullptr;  // another program holds the pointer: a menu could not be left
    // RunModal's answer is not used; the result is whatever Choose left in mResult.
    mHost.RunModal(*this, [this] { return mFinished; });
    return mResult;
}

void XPopupMenuWindow::OpenLevel(IPopupMenu& menu, const IRECT& anchor, bool besideAnchor) {
    // Each level gets its own layout at the host's current scale. besideAnchor is true only for
    // sub-menus, whose anchor is the parent item's rect on the screen.
    auto level = std::make_unique<Level>(&menu, mHost.GetScreenScale());
    const float width = level->layout.Width();
    const float height = level->layout.Height();
    float x = 0.f, y = 0.f;
    PopupMenuLayout::Place(anchor, width, height, mScreenWidth, mScreenHeight, besideAnchor, x, y);
    // Kept in screen coordinates because LevelAt hit-tests the root coordinates that pointer
    // events carry.
    level->screenRect = IRECT::MakeXYWH(x, y, width, height);

    XErrorTrap trap(mDisplay);
    const int screen = DefaultScreen(mDisplay);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // no window manager frame or placement: it is a menu
    // Lets the server keep what the menu covers and restore it when the menu goes.
    attributes.save_under = True;
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(mDisplay, screen);
    attributes.event_mask = kMenuEvents;
    level->window = XCreateWindow(
        mDisplay, DefaultRootWindow(mDisplay), static_cast<int>(x), static_cast<int>(y), static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, DefaultDepth(mDisplay, screen), InputOutput, DefaultVisual(mDisplay, screen),
        CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    // Marks the window as a popup menu for window managers and compositors that read EWMH types.
    const Atom type = XInternAtom(mDisplay, "_NET_WM_WINDOW_TYPE", False);
    const Atom popup = XInternAtom(mDisplay, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    XChangeProperty(mDisplay, level->window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&popup), 1);
    // Allocated and drawn before mapping, so the first Expose can be served from the buffer.
    level->buffer.Allocate(mDisplay, level->window, DefaultVisual(mDisplay, screen), DefaultDepth(mDisplay, screen),
                           static_cast<int>(width), static_cast<int>(height));
    DrawLevel(*level);
    XMapRaised(mDisplay, level->window);
    // Pushed last, so mLevels.back() is always the deepest open level.
    mLevels.push_back(std::move(level));
}

// Keeps levels [0, depth) and destroys the rest from the deepest up. Example: with three levels,
// depth 1 closes levels 2 and 1 and leaves the root. Callers wrap it in a trap.
void XPopupMenuWindow::CloseLevelsAbove(size_t depth) {
    while (mLevels.size() > depth) {
        Level& level = *mLevels.back();
        level.buffer.Free();
        if (level.window) XDestroyWindow(mDisplay, level.window);
        mLevels.pop_back();
    }
}

void XPopupMenuWindow::DrawLevel(Level& level) {
    cairo_surface_t* surface = level.buffer.Surface();
    if (!surface) return;
    const PopupMenuLayout& layout = level.layout;
    const float s = layout.Scale();
    cairo_t* cr = cairo_create(surface);
    // Painting everything in the frame colour, then the background inset by s, leaves a border s
    // wide.
    SetSourceRGB(cr, kFrame);
    cairo_paint(cr);
    SetSourceRGB(cr, kBackground);
    cairo_rectangle(cr, s, s, layout.Width() - 2 * s, layout.Height() - 2 * s);
    cairo_fill(cr);
    layout.Font().Select(cr);
    // A baseline offset from the item's top that roughly centres the text in an item's height.
    const double baseline = (PopupMenuLayout::kItemHeight * s + layout.Font().Ascent() * 0.8) / 2.0;
    for (int i = 0; i < level.menu->NItems(); ++i) {
        const IPopupMenu::Item* item = level.menu->GetItem(i);
        const IRECT& r = layout.ItemRect(i);
        if (item->GetIsSeparator()) {
            SetSourceRGB(cr, kSeparator);
            // The separator is at least one pixel tall, however small the scale.
            cairo_rectangle(cr, r.L + 4 * s, std::floor(r.MH()), r.W() - 8 * s, std::max(1.f, std::floor(s)));
            cairo_fill(cr);
            continue;
        }
        const bool highlighted = i == level.highlighted;
        if (highlighted) {
            SetSourceRGB(cr, kHighlight);
            cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
            cairo_fill(cr);
        }
        // Disabled text wins over the highlight colour.
        SetSourceRGB(cr, !item->GetEnabled() ? kDisabledText : highlighted ? kHighlightText : kText);
        if (item->GetChecked()) {
            const double cx = r.L + PopupMenuLayout::kCheckColumn * s / 2.0, cy = r.MH();
            cairo_set_line_width(cr, 1.8 * s);
            cairo_move_to(cr, cx - 4.5 * s, cy);
            cairo_line_to(cr, cx - 1.5 * s, cy + 3.5 * s);
            cairo_line_to(cr, cx + 4.5 * s, cy - 4 * s);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, r.L + PopupMenuLayout::kCheckColumn * s, r.T + baseline);
        cairo_show_text(cr, layout.DisplayText(i).c_str());
        if (item->GetSubmenu()) {
            const double ax = r.R - PopupMenuLayout::kArrowColumn * s / 2.0, ay = r.MH();
            cairo_move_to(cr, ax - 2.5 * s, ay - 4.5 * s);
            cairo_line_to(cr, ax + 2.5 * s, ay);
            cairo_line_to(cr, ax - 2.5 * s, ay + 4.5 * s);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    level.buffer.Present(0, 0, level.buffer.Width(), level.buffer.Height());
}

void XPopupMenuWindow::Highlight(size_t depth, int index) {
    Level& level = *mLevels[depth];
    // Leaves out the redraw when motion stays over the same item. An index of -1 clears the
    // highlight.
    if (level.highlighted == index) return;
    level.highlighted = index;
    XErrorTrap trap(mDisplay);
    DrawLevel(level);
}

int XPopupMenuWindow::LevelAt(int rootX, int rootY) const {
    // Searched from the deepest level, because a sub-menu may overlap its parent. -1 means outside
    // every level.
    for (int depth = static_cast<int>(mLevels.size()) - 1; depth >= 0; --depth)
        if (mLevels[depth]->screenRect.Contains(static_cast<float>(rootX), static_cast<float>(rootY))) return depth;
    return -1;
}

void XPopupMenuWindow::OpenSubmenu(size_t depth) {
    Level& level = *mLevels[depth];
    const IPopupMenu::Item* item = level.menu->GetItem(level.highlighted);
    // Nothing opens for a missing item, an item without a sub-menu, a disabled item or an empty
    // sub-menu.
    if (!item || !item->GetSubmenu() || !item->GetEnabled() || item->GetSubmenu()->NItems() == 0) return;
    // Reopening the sub-menu that is already next would reset its highlight, so it is left as it
    // is. Otherwise the deeper levels are closed first.
    if (mLevels.size() > depth + 1 && mLevels[depth + 1]->menu == item->GetSubmenu()) return;  // already open
    CloseLevelsAbove(depth + 1);
    const IRECT& r = level.layout.ItemRect(level.highlighted);
    item->GetSubmenu()->SetChosenItemIdx(IPopupMenu::kNoChoice);
    // The item rect is local to its level, so it is moved by the level's screen origin.
    OpenLevel(*item->GetSubmenu(), r.GetTranslated(level.screenRect.L, level.screenRect.T), true);
}

void XPopupMenuWindow::Choose(size_t depth, int index) {
    IPopupMenu* menu = mLevels[depth]->menu;
    // An index that IsSelectable refuses, such as -1 from outside any item, is ignored.
    if (!PopupMenuLayout::IsSelectable(*menu, index)) return;
    // An item with a sub-menu opens it instead of finishing the menu.
    if (menu->GetItem(index)->GetSubmenu()) {
        Highlight(depth, index);
        XErrorTrap trap(mDisplay);
        OpenSubmenu(depth);
        return;
    }
    menu->SetChosenItemIdx(index);
    mResult = menu;
    mFinished = true;
}

bool XPopupMenuWindow::HandleEvent(XEvent& event) {
    switch (event.type) {
        // Only Expose events of the levels' own windows are taken. Others return false, so the
        // editor still repaints.
        case Expose:
            for (auto& level : mLevels) {
                if (level->window == event.xexpose.window) {
                    level->buffer.Repaint(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
                    return true;
                }
            }
            return false;
        // Pointer and key events all belong to the menu under its grab, and they are handled in
        // root coordinates whatever window they name.
        case MotionNotify:
            OnMotion(event.xmotion.x_root, event.xmotion.y_root);
            return true;
        case ButtonPress:
            OnPress(event.xbutton.x_root, event.xbutton.y_root);
            return true;
        case ButtonRelease:
            OnRelease(event.xbutton.x_root, event.xbutton.y_root);
            return true;
        case KeyPress:
            OnKey(event.xkey);
            return true;
        case KeyRelease:
            return true;
        default:
            return false;
    }
}

void XPopupMenuWindow::OnMotion(int rootX, int rootY) {
    // Example: opened at (500, 300), a motion to (503, 302) does not arm the release, but one to
    // (505, 300) does. Once armed it stays so.
    if (std::abs(rootX - mOpenX) > kDragDistance || std::abs(rootY - mOpenY) > kDragDistance) mArmed = true;
    const int depth = LevelAt(rootX, rootY);
    if (depth < 0) return;  // outside: the highlights stay where the keyboard or pointer left them
    Level& level = *mLevels[depth];
    const int index = level.layout.ItemAt(rootX - level.screenRect.L, rootY - level.screenRect.T);
    // Separators and disabled items clear the highlight instead of taking it.
    const int selectable = PopupMenuLayout::IsSelectable(*level.menu, index) ? index : -1;
    Highlight(depth, selectable);
    XErrorTrap trap(mDisplay);
    // Hovering an item with a sub-menu opens it; hovering any other item closes deeper ones.
    if (selectable >= 0 && level.menu->GetItem(selectable)->GetSubmenu())
        OpenSubmenu(depth);
    else if (selectable >= 0)
        CloseLevelsAbove(depth + 1);
}

void XPopupMenuWindow::OnPress(int rootX, int rootY) {
    if (LevelAt(rootX, rootY) < 0) {
        Dismiss();  // a click outside every level
        return;
    }
    // A press inside a level arms it, so a plain click chooses on its release even without any
    // movement.
    mArmed = true;
}

void XPopupMenuWindow::OnRelease(int rootX, int rootY) {
    const int depth = LevelAt(rootX, rootY);
    // The release of the press that opened the menu, with no motion beyond kDragDistance, arrives
    // unarmed and leaves the menu open.
    if (!mArmed || depth < 0) return;
    Level& level = *mLevels[depth];
    Choose(depth, level.layout.ItemAt(rootX - level.screenRect.L, rootY - level.screenRect.T));
}

void XPopupMenuWindow::OnKey(XKeyEvent& event) {
    const KeySym key = XLookupKeysym(&event, 0);
    // Keys act on the deepest open level; mLevels always holds at least the root while events
    // arrive.
    const size_t depth = mLevels.size() - 1;
    Level& level = *mLevels[depth];
    switch (key) {
        case XK_Escape:
            Dismiss();
            break;
        case XK_Up:
        case XK_KP_Up:
            // NextSelectable steps backward (-1) or forward (1) from the current highlight.
            Highlight(depth, PopupMenuLayout::NextSelectable(*level.menu, level.highlighted, -1));
            break;
        case XK_Down:
        case XK_KP_Down:
            Highlight(depth, PopupMenuLayout::NextSelectable(*level.menu, level.highlighted, 1));
            break;
        case XK_Right:
        case XK_KP_Right:
            if (level.highlighted >= 0 && level.menu->GetItem(level.highlighted)->GetSubmenu()) {
                {
                    XErrorTrap trap(mDisplay);
                    OpenSubmenu(depth);
                }
                // Only when a new level actually opened is its first selectable item highlighted,
                // found by searching forward from -1.
                if (mLevels.size() > depth + 1)
                    Highlight(depth + 1, PopupMenuLayout::NextSelectable(*mLevels[depth + 1]->menu, -1, 1));
            }
            break;
        case XK_Left:
        case XK_KP_Left:
            // The root level is never closed by Left.
            if (depth > 0) {
                XErrorTrap trap(mDisplay);
                CloseLevelsAbove(depth);
            }
            break;
        case XK_Return:
        case XK_KP_Enter:
        case XK_space:
            if (level.highlighted >= 0) {
                Choose(depth, level.highlighted);
                // Choosing a leaf item finishes the menu. Choosing an item with a sub-menu opens
                // it instead, and its first entry is then highlighted as with Right.
                if (!mFinished && mLevels.size() > depth + 1)
                    Highlight(depth + 1, PopupMenuLayout::NextSelectable(*mLevels[depth + 1]->menu, -1, 1));
            }
            break;
        default:
            break;
    }
}

}  // namespace igraphics
}  // namespace iplug
