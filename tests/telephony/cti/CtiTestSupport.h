// CtiTestSupport: the Qt application for the window thread, waiting helpers and private hives.
#pragma once

#include "telephony/cti/EServerSettings.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/telephony/net/NetTestSupport.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ctitest {

// The Qt application and the event-loop pump of the transport's tests.
using nettest::App;
using nettest::PumpUntil;

// The fake asks the client to prove the library's built-in client key, as the real server does.
inline void CheckDefaultClientKey(FakeCtiServer &fake)
{
    std::uint8_t key[16];
    std::memcpy(key, EServerSettings::kDefaultClientKey, 16);
    fake.CheckClientAuth(key);
}

inline std::string NetHost(int last)
{
    const char *net = std::getenv("ARDENA_TEST_NET");
    return std::string(net && *net ? net : "127.0.0") + "." + std::to_string(last);
}

// Both registry hives in a temporary folder for the life of the object.
class PrivateHives {
public:
    PrivateHives()
    {
        setenv("ARDENA_MACHINE_HIVE", qPrintable(m_dir.filePath("machine.reg")), 1);
        setenv("ARDENA_USER_HIVE", qPrintable(m_dir.filePath("user.reg")), 1);
        // A complete admin key keeps Connect from writing one.
        platform::Registry::writeString(platform::Hive::User, EServerSettings::kAdminKey, "Server", "x");
        platform::Registry::writeDword(platform::Hive::User, EServerSettings::kAdminKey, "ConnectionType", 2);
    }
    QString Path(const char *name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace ctitest
