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

int ServerWaitScope::NextWaitMs() {
    const ServerWaitScope *s = innermost;
    if (!s)
        return Connection::DefaultStatementLimitMs;
    if (!s->deadline_)
        return s->idleMs_;
    return static_cast<int>(std::clamp<long long>(s->deadline_ - steadyMs(), 0, s->idleMs_));
}

int WaitForServer(int socket, char forRead, int /*libraryTimeoutMs*/) {
    pollfd p{socket, static_cast<short>(forRead ? POLLIN : POLLOUT), 0};
    const long long until = steadyMs() + ServerWaitScope::NextWaitMs();
    for (;;) {
        const int r = poll(&p, 1, static_cast<int>(std::max(0LL, until - steadyMs())));
        if (r >= 0 || errno != EINTR)
            return r;
    }
}

} // namespace db
