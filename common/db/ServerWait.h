// ServerWait: how long the client library may wait for the server, set by the connection around each call.
#pragma once

#include <functional>

namespace db {

// What the owner of a connection does while one of its statements waits for
// the server (a report window repaints and takes its Cancel there): run
// about every WaitSliceMs while the wait lasts; false gives the wait up.
using WhileWaiting = std::function<bool()>;
constexpr int WaitSliceMs = 25;

// Sets what the waits of one connection's call run on this thread. A call
// on another connection made meanwhile (from within whileWaiting) sets its
// own, so that its waits never run the outer one's. Once whileWaiting has
// answered false, gaveUp is set and every wait of the scope ends at once.
class WaitWatchScope {
public:
    WaitWatchScope(const WhileWaiting &whileWaiting, bool &gaveUp);
    ~WaitWatchScope();
    WaitWatchScope(const WaitWatchScope &) = delete;
    WaitWatchScope &operator=(const WaitWatchScope &) = delete;

private:
    friend int WaitForServer(int socket, char forRead, int libraryTimeoutMs);
    const WhileWaiting &whileWaiting_;
    bool &gaveUp_;
    long long lastRun_; // steady clock, ms
    WaitWatchScope *outer_;
};

// Every connection hands the library WaitForServer as its wait for the
// socket, so that a silent or slow server (stopped, cut off by the network,
// answering a byte at a time) ends a call as a lost connection instead of
// holding the thread for good. The innermost ServerWaitScope of the calling
// thread sets the limits; outside any scope a wait gets the default
// statement limit.
class ServerWaitScope {
public:
    // How the scope's time counts for the scopes around it.
    enum Nesting {
        Counts,   // a part of the enclosing work
        OwnLimit, // a logon within a statement: the statement's limit is for
                  // the server's answer, so the time spent here is added to it
    };
    // idleMs: the longest one wait for the server (to send, or for the next
    // part of its answer) may last. totalMs > 0 also bounds all waits of
    // the scope together, so that an answer that trickles in still ends in
    // time (a statement to its last row; a logon: connect, greeting,
    // password, set-up).
    explicit ServerWaitScope(int idleMs, int totalMs = 0, Nesting nesting = Counts);
    ~ServerWaitScope();
    ServerWaitScope(const ServerWaitScope &) = delete;
    ServerWaitScope &operator=(const ServerWaitScope &) = delete;

    // Milliseconds the next wait may last on this thread.
    static int NextWaitMs();
    // The innermost scope has used up its time: a new attempt would fail at once.
    static bool TimeIsUp() { return NextWaitMs() == 0; }
    // Time the thread spent on other work while it waited: every scope of
    // the thread gets it back.
    static void GiveBack(long long ms);

private:
    int idleMs_;
    long long started_;  // steady clock, ms
    long long deadline_; // steady clock, ms; 0 for none
    Nesting nesting_;
    ServerWaitScope *outer_;
};

// The library's wait hook (MARIADB_OPT_IO_WAIT): polls the socket for
// reading or writing for at most NextWaitMs(), whatever timeout the library
// passes, running the innermost WaitWatchScope's whileWaiting meanwhile;
// answers as poll() does (0: the limit passed, or the wait was given up).
int WaitForServer(int socket, char forRead, int libraryTimeoutMs);

} // namespace db
