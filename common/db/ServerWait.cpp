// ServerWait: how long the client library may wait for the server, set by the connection around each call.
#include "common/db/ServerWait.h"

#include "common/db/Connection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>

namespace db {
namespace {

thread_local ServerWaitScope *innermost = nullptr;
thread_local WaitWatchScope *watched = nullptr;

long long steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ServerWaitScope::ServerWaitScope(int idleMs, int totalMs, Nesting nesting)
    : idleMs_(idleMs), started_(steadyMs()), deadline_(totalMs > 0 ? started_ + totalMs : 0), nesting_(nesting),
      outer_(innermost) {
    innermost = this;
}

ServerWaitScope::~ServerWaitScope() {
    innermost = outer_;
    if (nesting_ == OwnLimit)
        for (ServerWaitScope *s = outer_; s; s = s->outer_)
            if (s->deadline_)
                s->deadline_ += steadyMs() - started_;
}

void ServerWaitScope::GiveBack(long long ms) {
    for (ServerWaitScope *s = innermost; s; s = s->outer_)
        if (s->deadline_)
            s->deadline_ += ms;
}

int ServerWaitScope::NextWaitMs() {
    const ServerWaitScope *s = innermost;
    if (!s)
        return Connection::DefaultStatementLimitMs;
    if (!s->deadline_)
        return s->idleMs_;
    return static_cast<int>(std::clamp<long long>(s->deadline_ - steadyMs(), 0, s->idleMs_));
}

WaitWatchScope::WaitWatchScope(const WhileWaiting &whileWaiting, bool &gaveUp)
    : whileWaiting_(whileWaiting), gaveUp_(gaveUp), lastRun_(steadyMs()), outer_(watched) {
    if (!outer_ || &outer_->gaveUp_ != &gaveUp)
        gaveUp = false; // a new call of that connection
    watched = this;
}

WaitWatchScope::~WaitWatchScope() { watched = outer_; }

int WaitForServer(int socket, char forRead, int /*libraryTimeoutMs*/) {
    WaitWatchScope *watch = watched;
    if (watch && watch->gaveUp_)
        return 0;
    const bool running = watch && watch->whileWaiting_;
    pollfd p{socket, static_cast<short>(forRead ? POLLIN : POLLOUT), 0};
    long long until = steadyMs() + ServerWaitScope::NextWaitMs();
    for (;;) {
        long long now = steadyMs();
        if (running && now - watch->lastRun_ >= WaitSliceMs) {
            if (!watch->whileWaiting_()) {
                watch->gaveUp_ = true;
                return 0;
            }
            // The time whileWaiting took (a box the operator answers) is not
            // the server's: this wait and every limit of the call get it
            // back, so that the rest of an answer that came meanwhile (the
            // steps of a logon) is still waited for.
            const long long took = steadyMs() - now;
            until += took;
            ServerWaitScope::GiveBack(took);
            now = watch->lastRun_ = steadyMs();
        }
        long long slice = std::max(0LL, until - now);
        if (running)
            slice = std::min(slice, watch->lastRun_ + WaitSliceMs - now);
        const int r = poll(&p, 1, static_cast<int>(std::max(0LL, slice)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r != 0 || steadyMs() >= until)
            return r;
    }
}

} // namespace db
