#include "XConnection.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <ctime>

namespace iplug {
namespace igraphics {
namespace {

int IgnoreIOError(Display*) { return 0; }
void KeepRunning(Display*, void*) {}

// Writing to a socket the server closed raises SIGPIPE, which ends a host that does not ignore it.
class SigpipeBlocked {
public:
    SigpipeBlocked() {
        sigemptyset(&mPipe);
        sigaddset(&mPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &mPipe, &mPrevious);
    }
    ~SigpipeBlocked() {
        const timespec now = {0, 0};
        while (sigtimedwait(&mPipe, nullptr, &now) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &mPrevious, nullptr);
    }

private:
    sigset_t mPipe;
    sigset_t mPrevious;
};

}  // namespace

bool XConnection::Open() {
    Close();
    mDisplay = XOpenDisplay(nullptr);
    mBroken = false;
    // Xlib ends the process after an I/O error unless the connection has an exit handler that
    // returns; with one it marks the connection dead instead.
    if (mDisplay) XSetIOErrorExitHandler(mDisplay, KeepRunning, nullptr);
    return mDisplay != nullptr;
}

void XConnection::Close() {
    if (!mDisplay) return;
    if (IsUsable()) {
        XCloseDisplay(mDisplay);
    } else {
        const SigpipeBlocked quiet;
        const XIOErrorHandler previous = XSetIOErrorHandler(IgnoreIOError);
        XCloseDisplay(mDisplay);
        XSetIOErrorHandler(previous);
    }
    mDisplay = nullptr;
    mBroken = false;
}

int XConnection::Fd() const { return mDisplay ? ConnectionNumber(mDisplay) : -1; }

bool XConnection::IsUsable() {
    if (!mDisplay) return false;
    if (mBroken) return false;
    pollfd p{ConnectionNumber(mDisplay), POLLIN, 0};
    bool broken = poll(&p, 1, 0) < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL));
    if (!broken && (p.revents & POLLIN)) {
        char byte;
        broken = recv(p.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }
    if (broken) RetireBrokenConnection();
    return !broken;
}

void XConnection::RetireBrokenConnection() {
    mBroken = true;
    const SigpipeBlocked quiet;
    const XIOErrorHandler previous = XSetIOErrorHandler(IgnoreIOError);
    XSync(mDisplay, False);  // meets the end of the stream: Xlib marks the connection dead
    XSetIOErrorHandler(previous);
}

}  // namespace igraphics
}  // namespace iplug
