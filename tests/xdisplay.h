#pragma once
// An X display for window tests: the one named by $DISPLAY when it answers, otherwise a private
// Xvfb started for this test process (and stopped when it ends), plus the few things a test needs
// to act as a user: XTest pointer and key input at window coordinates, pixels read back with
// XGetImage, a count of X errors, and input scripts that run in a child process while the test's
// own thread sits in a modal loop.

// GoogleTest first: Xlib's headers define macros (Bool, None, Status) that clash with its names.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace xdisplay {

using Clock = std::chrono::steady_clock;

// Polls `done` every few milliseconds, calling `pump` in between, until it holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& pump = {}, int timeoutMs = 5000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        if (pump)
            pump();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The display of the test process. The first use picks or starts the server and points $DISPLAY
// at it, so that code under test which opens its own connection finds the same server.
class TestDisplay {
public:
    static TestDisplay& Get() {
        static TestDisplay instance;
        return instance;
    }

    Display* display() const { return mDisplay; }
    Window root() const { return DefaultRootWindow(mDisplay); }

    // Errors reported on any connection of this process whose code under test did not catch them.
    // Xlib's error handler is process-wide, so this one sees every connection's stray errors.
    static int ErrorCount() { return Errors().count; }
    static int LastErrorCode() { return Errors().lastCode; }

    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

private:
    struct ErrorLog {
        int count = 0;
        int lastCode = 0;
    };
    static ErrorLog& Errors() {
        static ErrorLog log;
        return log;
    }
    static int CountError(Display*, XErrorEvent* event) {
        ++Errors().count;
        Errors().lastCode = event->error_code;
        return 0;
    }

    TestDisplay() {
        if (const char* name = std::getenv("DISPLAY"); name && *name) mDisplay = XOpenDisplay(name);
        if (!mDisplay) StartServer();
        if (!mDisplay) {
            fprintf(stderr, "xdisplay: no X display and no Xvfb could be started\n");
            std::abort();
        }
        XSetErrorHandler(CountError);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(mDisplay, &eventBase, &errorBase, &major, &minor)) {
            fprintf(stderr, "xdisplay: the X server has no XTest extension\n");
            std::abort();
        }
    }

    ~TestDisplay() {
        if (mDisplay) XCloseDisplay(mDisplay);
        if (mServer > 0) {
            kill(mServer, SIGTERM);
            waitpid(mServer, nullptr, 0);
        }
    }

    // Xvfb picks a free display number itself and writes it to the descriptor given with
    // -displayfd once it accepts connections, so two test processes never race for a number.
    void StartServer() {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        mServer = fork();
        if (mServer == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a crashed test
            dup2(ready[1], 3);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        if (mServer > 0) number = ReadLine(ready[0], 20000);
        close(ready[0]);
        if (number.empty()) return;
        const std::string name = ":" + number;
        setenv("DISPLAY", name.c_str(), 1);
        WaitUntil([&] { return (mDisplay = XOpenDisplay(name.c_str())) != nullptr; }, {}, 10000);
    }

    static std::string ReadLine(int fd, int timeoutMs) {
        std::string line;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            if (read(fd, &c, 1) != 1) break;  // the server died before it was ready
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    Display* mDisplay = nullptr;
    pid_t mServer = -1;
};

inline void WindowOrigin(Display* d, Window w, int& x, int& y) {
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
}

// The screen's pixel at a window's point as 0xRRGGBB: what is visible there, windows above it
// included. It is read from the root because a window's own contents are undefined where covered.
inline uint32_t Pixel(Display* d, Window w, int x, int y) {
    int originX, originY;
    WindowOrigin(d, w, originX, originY);
    XImage* image = XGetImage(d, DefaultRootWindow(d), originX + x, originY + y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;  // off screen: matches no colour
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

inline int ColourDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int delta = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        if (delta > worst) worst = delta;
    }
    return worst;
}

inline bool IsShown(Display* d, Window w) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
}

inline bool IsOverrideRedirect(Display* d, Window w) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(d, w, &attributes) && attributes.override_redirect;
}

inline bool IsTransient(Display* d, Window w) {
    Window owner = 0;
    return XGetTransientForHint(d, w, &owner) && owner != 0;
}

// The viewable top-level windows (children of the root), bottom to top.
inline std::vector<Window> TopLevelWindows(Display* d) {
    std::vector<Window> windows;
    Window rootReturn, parentReturn, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &rootReturn, &parentReturn, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            if (IsShown(d, children[i])) windows.push_back(children[i]);
        if (children) XFree(children);
    }
    return windows;
}

inline void WindowSize(Display* d, Window w, int& width, int& height) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, w, &attributes);
    width = attributes.width;
    height = attributes.height;
}

// Real input through XTest, as a user's mouse and keyboard would give it, at window coordinates.
class Input {
public:
    explicit Input(Display* d) : mDisplay(d) {}

    void MoveTo(Window w, int x, int y) {
        int originX, originY;
        WindowOrigin(mDisplay, w, originX, originY);
        XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), originX + x, originY + y, CurrentTime);
        XSync(mDisplay, False);
    }
    void Press(unsigned button) { Button(button, true); }
    void Release(unsigned button) { Button(button, false); }

    void Click(Window w, int x, int y, unsigned button = 1) {
        MoveTo(w, x, y);
        Press(button);
        Release(button);
    }
    void DoubleClick(Window w, int x, int y) {
        Click(w, x, y);
        Click(w, x, y);
    }
    // Press at one point, move there in steps, release: the path a hand takes.
    void Drag(Window w, int fromX, int fromY, int toX, int toY, unsigned button = 1, int steps = 8) {
        MoveTo(w, fromX, fromY);
        Press(button);
        for (int i = 1; i <= steps; ++i)
            MoveTo(w, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        Release(button);
    }
    // X reports wheel notches as buttons: 4 up, 5 down, 6 left, 7 right.
    void Wheel(Window w, int x, int y, unsigned button, int notches = 1) {
        MoveTo(w, x, y);
        for (int i = 0; i < notches; ++i) {
            Press(button);
            Release(button);
        }
    }

    // Presses and releases the key of `keysym`, with the modifier keys (e.g. XK_Shift_L) held.
    // A keysym the keyboard lacks is bound to a spare key code first, so any character can be typed.
    void Key(KeySym keysym, std::initializer_list<KeySym> modifiers = {}) {
        bool needsShift = false;
        const KeyCode code = CodeFor(keysym, needsShift);
        std::vector<KeyCode> held;
        for (KeySym modifier : modifiers) held.push_back(XKeysymToKeycode(mDisplay, modifier));
        if (needsShift) held.push_back(XKeysymToKeycode(mDisplay, XK_Shift_L));
        for (KeyCode k : held) XTestFakeKeyEvent(mDisplay, k, True, CurrentTime);
        XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
        XTestFakeKeyEvent(mDisplay, code, False, CurrentTime);
        for (auto k = held.rbegin(); k != held.rend(); ++k) XTestFakeKeyEvent(mDisplay, *k, False, CurrentTime);
        XSync(mDisplay, False);
    }
    // Types ASCII text key by key.
    void Type(const std::string& text) {
        for (unsigned char c : text) Key(c);
    }

private:
    void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(mDisplay, button, down ? True : False, CurrentTime);
        XSync(mDisplay, False);
    }

    // The key that types the keysym alone or with Shift; one bound for it when no key does.
    KeyCode CodeFor(KeySym keysym, bool& needsShift) {
        const KeyCode code = XKeysymToKeycode(mDisplay, keysym);
        if (code != 0 && XkbKeycodeToKeysym(mDisplay, code, 0, 0) == keysym) return code;
        needsShift = code != 0 && XkbKeycodeToKeysym(mDisplay, code, 0, 1) == keysym;
        return needsShift ? code : Spare(keysym);
    }

    // Binds the keysym to an unused key code and keeps it bound: a client reads the mapping only
    // when it handles the key press, so undoing it at once could change what it reads.
    KeyCode Spare(KeySym keysym) {
        static std::map<KeySym, KeyCode> bound;
        if (auto found = bound.find(keysym); found != bound.end()) return found->second;
        int minCode, maxCode, perCode;
        XDisplayKeycodes(mDisplay, &minCode, &maxCode);
        KeySym* map = XGetKeyboardMapping(mDisplay, minCode, maxCode - minCode + 1, &perCode);
        KeyCode code = 0;
        for (int c = maxCode; c >= minCode && code == 0; --c) {
            bool unused = true;
            for (int i = 0; i < perCode; ++i) unused = unused && map[(c - minCode) * perCode + i] == NoSymbol;
            bool taken = false;
            for (auto& entry : bound) taken = taken || entry.second == c;
            if (unused && !taken) code = static_cast<KeyCode>(c);
        }
        XFree(map);
        if (code == 0) return 0;
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(mDisplay, code, 2, both, 1);
        XSync(mDisplay, False);
        bound[keysym] = code;
        return code;
    }

    Display* mDisplay;
};

// Runs an input script in a child process on a connection of its own, so that it can wait for a
// window and act on it while the test's thread is blocked in a modal loop (a menu, a message box).
// The script returns whether it found what it expected; Succeeded() reports it.
class InputScript {
public:
    using Script = std::function<bool(Display*, Input&)>;

    explicit InputScript(const Script& script) {
        TestDisplay::Get();  // the server exists before the child looks for it
        fflush(nullptr);
        mChild = fork();
        if (mChild != 0) return;
        Display* d = XOpenDisplay(nullptr);
        if (!d) _exit(2);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows may vanish under us
        Input input(d);
        const bool ok = script(d, input);
        if (!ok) input.Key(XK_Escape);  // let a modal loop that waits for this script end anyway
        XCloseDisplay(d);
        _exit(ok ? 0 : 1);
    }
    ~InputScript() { Succeeded(); }
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    // Waits for the script to end and answers whether it did what it expected.
    bool Succeeded() {
        Reap(0);
        return mOk;
    }
    // Whether the script has ended, without waiting for it.
    bool Finished() {
        Reap(WNOHANG);
        return mChild < 0;
    }

private:
    void Reap(int options) {
        if (mChild <= 0) return;
        int status = 0;
        if (waitpid(mChild, &status, options) != mChild) return;
        mOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        mChild = -1;
    }

    pid_t mChild = -1;
    bool mOk = false;
};

// In a script: waits for a new viewable top-level window that `match` accepts (one not among
// `before`), or returns 0 when none appears in time.
inline Window WaitForTopLevel(Display* d, const std::function<bool(Display*, Window)>& match,
                              const std::vector<Window>& before = {}, int timeoutMs = 10000) {
    Window found = 0;
    WaitUntil(
        [&] {
            for (Window w : TopLevelWindows(d)) {
                bool old = false;
                for (Window b : before) old = old || b == w;
                if (!old && match(d, w)) found = w;
            }
            return found != 0;
        },
        {}, timeoutMs);
    return found;
}

}  // namespace xdisplay
