/*
 * Turns the quit signals into something readable: the constructor blocks them for this thread and
 * the threads it later starts and opens a non-blocking signalfd, take reads one pending signal,
 * and the destructor closes it and unblocks them.
 */
#include "standalone/signalwatch.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace rzstandalone {

namespace {

sigset_t quitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

SignalWatch::SignalWatch() {
    const sigset_t set = quitSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

SignalWatch::~SignalWatch() {
    if (fd >= 0) close(fd);
    const sigset_t set = quitSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int SignalWatch::take() {
    signalfd_siginfo info{};
    // A failed signalfd leaves fd at -1, so take returns 0 without reading.
    if (fd < 0 || read(fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
    return static_cast<int>(info.ssi_signo);
}

}  // namespace rzstandalone
