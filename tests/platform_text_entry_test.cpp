// The in-place text field: typed with real keys while the test's thread waits in it, committed by
// Enter or a click outside, cancelled by Escape, reported to the control that opened it.

// clang-format off
#include "platform_fixture.h"  // first: GoogleTest before Xlib's macros
// clang-format on

#include <X11/keysym.h>

#include <fstream>

namespace {

using namespace platformtest;

class PlatformTextEntry : public EditorFixture {
protected:
    PlatformTextEntry() {
        extraControls.push_back([this] {
            opener = new ModalOpener(IRECT(100, 200, 300, 230), [this](ModalOpener& self) {
                UI()->CreateTextEntry(self, style, self.GetRECT(), initial.c_str(), maxLength);
            });
            return opener;
        });
    }

    // The field is the editor window's child while it is open.
    Window WaitForField(Display* sd) const {
        Window field = 0;
        WaitUntil([&] {
            Window root, parentReturn, *children = nullptr;
            unsigned n = 0;
            if (XQueryTree(sd, editor, &root, &parentReturn, &children, &n) && n > 0) field = children[0];
            if (children) XFree(children);
            return field != 0 && IsShown(sd, field);
        });
        return field;
    }

    // Opens the field with a click, types, and waits for the field to close.
    void Edit(const std::function<bool(Display*, Input&, Window field)>& typing) {
        InputScript user([&](Display* sd, Input& in) {
            const Window field = WaitForField(sd);
            return field && typing(sd, in, field);
        });
        Input(d).Click(editor, 150, 210);
        EXPECT_TRUE(loop.RunUntil([&] { return user.Finished() && ChildrenOf(editor).empty(); }, 20000));
        EXPECT_TRUE(user.Succeeded());
        loop.RunFor(20);
    }

    // A heavy face that the layout registers as the editor's own font.
    void Layout(IGraphics& g) override {
        EditorFixture::Layout(g);
        g.LoadFont("heavy", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf");
    }

    IText style{16.f, COLOR_BLACK};
    std::string initial;
    int maxLength = -1;
    ModalOpener* opener = nullptr;
};

TEST_F(PlatformTextEntry, TypingEditsTheFieldAndEnterOrEscapeEndsIt) {
    struct Case {
        const char* what;
        const char* initial;
        int maxLength;
        std::vector<KeySym> keys;
        std::vector<std::string> reported;  // nothing when cancelled
    } cases[] = {
        {"typing replaces the selected text", "Piano", -1, {XK_O, XK_r, XK_g, XK_a, XK_n, XK_Return}, {"Organ"}},
        {"end then typing appends", "Piano", -1, {XK_End, XK_s, XK_KP_Enter}, {"Pianos"}},
        {"home and delete", "Piano", -1, {XK_Home, XK_Delete, XK_B, XK_Return}, {"Biano"}},
        {"backspace from the end", "Piano", -1, {XK_End, XK_BackSpace, XK_BackSpace, XK_Return}, {"Pia"}},
        {"left and right move the caret",
         "Pno",
         -1,
         {XK_End, XK_Left, XK_Left, XK_i, XK_Right, XK_a, XK_Return},
         {"Pinao"}},
        {"the limit cuts what is typed", "", 3, {XK_a, XK_b, XK_c, XK_d, XK_e, XK_Return}, {"abc"}},
        {"characters beyond ASCII", "", -1, {XK_eacute, XK_EuroSign, XK_Return}, {"\xC3\xA9\xE2\x82\xAC"}},
        {"escape cancels", "Piano", -1, {XK_x, XK_Escape}, {}},
    };
    ASSERT_NE(Open(), 0u);
    for (const Case& c : cases) {
        initial = c.initial;
        maxLength = c.maxLength;
        opener->texts.clear();
        Edit([&](Display*, Input& in, Window) {
            for (KeySym key : c.keys) in.Key(key);
            return true;
        });
        EXPECT_EQ(opener->texts, c.reported) << c.what;
        loop.RunFor(450);  // the next opening click is no double-click
    }
}

TEST_F(PlatformTextEntry, LiesOverItsRectangleInTheFieldColours) {
    initial = "Piano";
    ASSERT_NE(Open(), 0u);
    UI()->Resize(400, 300, 2.f);  // the rectangle is in design units
    loop.RunFor(50);
    InputScript user([&](Display* sd, Input& in) {
        const Window field = WaitForField(sd);
        int x = 0, y = 0, editorX = 0, editorY = 0, width = 0, height = 0;
        WindowOrigin(sd, field, x, y);
        WindowOrigin(sd, editor, editorX, editorY);
        WindowSize(sd, field, width, height);
        const bool placed = x - editorX == 200 && y - editorY == 400 && width == 400 && height == 60;
        const bool white = WaitUntil([&] { return Pixel(sd, field, width - 3, 3) == 0xFFFFFF; });
        in.Key(XK_Escape);
        return field && placed && white;
    });
    Input(d).Click(editor, 300, 420);
    EXPECT_TRUE(loop.RunUntil([&] { return user.Finished(); }, 20000));
    EXPECT_TRUE(user.Succeeded());
    EXPECT_TRUE(opener->texts.empty());
}

// The field writes in the font of its style: a heavy face puts far more ink on the screen than the
// desktop's regular one.
TEST_F(PlatformTextEntry, WritesInTheFontOfItsStyle) {
    const std::string inkFile = (folder / "ink").string();
    initial = "mmmmmmmm";
    struct Case {
        const char* fontID;
        int ink;
    } cases[] = {{"", 0}, {"heavy", 0}};
    ASSERT_NE(Open(), 0u);
    for (Case& c : cases) {
        style.SetFont(c.fontID);
        Edit([&](Display* sd, Input& in, Window field) {
            int width = 0, height = 0;
            WindowSize(sd, field, width, height);
            const bool drawn = WaitUntil([&] { return Pixel(sd, field, width - 3, 3) == 0xFFFFFF; });
            int x = 0, y = 0;
            WindowOrigin(sd, field, x, y);
            XImage* image = XGetImage(sd, DefaultRootWindow(sd), x, y, width, height, AllPlanes, ZPixmap);
            int ink = 0;
            for (int row = 0; image && row < height; ++row)
                for (int column = 0; column < width; ++column)
                    ink += ColourDistance(XGetPixel(image, column, row) & 0xFFFFFF, 0) < 0x60;
            if (image) XDestroyImage(image);
            std::ofstream(inkFile) << ink;
            in.Key(XK_Escape);
            return drawn;
        });
        std::ifstream(inkFile) >> c.ink;
    }
    EXPECT_GT(cases[0].ink, 0);
    EXPECT_GT(cases[1].ink, cases[0].ink * 5 / 4) << cases[0].ink << " " << cases[1].ink;
}

TEST_F(PlatformTextEntry, AClickOutsideCommits) {
    initial = "Piano";
    ASSERT_NE(Open(), 0u);
    Edit([&](Display*, Input& in, Window) {
        in.Type("Brass");
        in.Click(editor, 10, 10);
        return true;
    });
    EXPECT_EQ(opener->texts, std::vector<std::string>{"Brass"});
    // The click that ended the field reached no control.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("down", 0) == 0; }), 0);
}

}  // namespace
