// ESysUtil: starting programs without a shell, waiting for them or for a named mutex.
#include "telephony/util/ESysUtil.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

// Blanks separate arguments; double quotes keep blanks inside one and are dropped.
std::vector<std::string> SplitArguments(const char *arguments)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char *c = arguments ? arguments : ""; *c; ++c) {
        if (*c == '"') {
            quoted = !quoted;
            // A quote marks a word even with nothing between the quotes, so "" yields an empty
            // argument; e.g. -a "b c" "" gives -a, b c and an empty word.
            inWord = true;
        } else if ((*c == ' ' || *c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

pid_t Spawn(const char *program, const char *arguments)
{
    if (!program || !*program)
        return -1;
    std::vector<std::string> words = SplitArguments(arguments);
    std::vector<char *> argv;
    // The program path doubles as argv[0]; the pointers into words stay valid because words
    // outlives the posix_spawn call.
    argv.push_back(const_cast<char *>(program));
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn takes the path as given, with no PATH search, and the child inherits this
    // process's environment.
    if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

} // namespace

int ESysUtil::StartProgram(const char *program, const char *arguments)
{
    const pid_t pid = Spawn(program, arguments);
    if (pid < 0)
        return -1;
    // Nobody waits for it: a thread of its own reaps it when it ends.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return 0;
}

int ESysUtil::RunProgramAndWait(const char *program, const char *arguments, bool pump)
{
    const pid_t pid = Spawn(program, arguments);
    if (pid < 0)
        return -1;
    for (;;) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        // Polls every 50 ms rather than blocking, so messages can be pumped between polls. Returns
        // 0 once the child is reaped or waitpid fails for a reason other than interruption; the
        // exit status is not reported.
        if (done == pid || (done < 0 && errno != EINTR))
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (pump)
            PumpMessages();
    }
}

// A named mutex is an abstract socket name: it lives while a process holds it
// and, like "Global\", is seen by every session of this host's network namespace.
ESysUtil::MutexState ESysUtil::ProbeMutex(const std::string &name)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return MutexState::Unknown;
    // Zero-initialising leaves sun_path[0] as NUL, which makes the name abstract; the name follows
    // that byte, cut to fit, and the length passed to bind counts no terminator.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    MutexState state = MutexState::Free;
    // Binding succeeds only when no socket holds the name, and closing right away releases it
    // again, so a probe never keeps the mutex. EADDRINUSE means held; any other failure gives
    // Unknown.
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0)
        state = errno == EADDRINUSE ? MutexState::Held : MutexState::Unknown;
    close(fd);
    return state;
}

bool ESysUtil::MutexExists(const std::string &name) { return ProbeMutex(name) == MutexState::Held; }

int ESysUtil::RunProgramAndWaitForMutex(const char *program, const char *arguments, bool pump,
                                        const char *mutexName, std::uint32_t timeoutMs) const
{
    // The "Global\\" prefix becomes part of the socket name, so the holder must bind the same
    // prefixed name to be found.
    const std::string name = (IsWin2000OrLater() || IsTerminalServer() ? "Global\\" : "")
                             + std::string(mutexName ? mutexName : "");
    if (StartProgram(program, arguments) != 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // The timeout is checked before the first probe, so a timeout of 0 returns -3 without
        // looking. With pumping there is no sleep between probes.
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs))
            return -3;
        if (MutexExists(name))
            return 0;
        if (pump)
            PumpMessages();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int ESysUtil::PumpMessages()
{
    // Events are processed only when an application object exists and the calling thread has an
    // event dispatcher; otherwise nothing happens. The result is 0 either way.
    if (QCoreApplication::instance() && QThread::currentThread()->eventDispatcher())
        QCoreApplication::processEvents();
    return 0;
}
