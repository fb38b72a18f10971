// Gives this process its own /etc/resolv.conf (a mount namespace of its own), so
// that name look-ups reach only the test DNS server. Call first thing in main.
#pragma once

#include <QString>

#include <sched.h>
#include <sys/mount.h>

namespace mailtest {

inline bool usePrivateResolver(const QString &resolvConf)
{
    const QByteArray path = resolvConf.toLocal8Bit();
    return unshare(CLONE_NEWNS) == 0
           && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && mount(path.constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
}

inline QString peerDir(const char *peer)
{
    return qEnvironmentVariable("ARDENA_TEST_STATE_DIR") + "/mail/" + peer;
}

} // namespace mailtest
