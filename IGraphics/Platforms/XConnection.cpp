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
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // Xlib ends the process after an I/O error unless the connection has an exit handler that
    // returns; with one it marks the connection dead instead.
    XSetIOErrorExitHandler(display, KeepRunning, nullptr);
    mLink = std::make_shared<Link>();
    mLink->display = display;
    return true;
}

void XConnection::Close() { mLink.reset(); }

int XConnection::Fd() const { return mLink ? ConnectionNumber(mLink->display) : -1; }

bool XConnection::IsUsable() { return mLink && mLink->IsUsable(); }

XConnection::Link::~Link() {
    if (IsUsable()) {
        XCloseDisplay(display);
        return;
    }
    const SigpipeBlocked quiet;
    const XIOErrorHandler previous = XSetIOErrorHandler(IgnoreIOError);
    XCloseDisplay(display);
    XSetIOErrorHandler(previous);
}

bool XConnection::Link::IsUsable() {
    if (broken) return false;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    bool lost = poll(&p, 1, 0) < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL));
    if (!lost && (p.revents & POLLIN)) {
        char byte;
        lost = recv(p.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }
    if (lost) RetireBrokenConnection();
    return !lost;
}

void XConnection::Link::RetireBrokenConnection() {
    broken = true;
    const SigpipeBlocked quiet;
    const XIOErrorHandler previous = XSetIOErrorHandler(IgnoreIOError);
    XSync(display, False);  // meets the end of the stream: Xlib marks the connection dead
    XSetIOErrorHandler(previous);
}

}  // namespace igraphics
}  // namespace iplug
