// CallerTestSupport: the telephony library registered in private hives, a scripted CTI server and an echo desk.
#pragma once

#include "platform/com/ComTypes.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/fakes/cti/TwoLines.h"
#include "tests/telephony/cti/CtiTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace callertest {

using ctitest::NetHost;
using ctitest::PumpUntil;

// Both registry hives in a temporary folder, with libPylonex.so from the
// build's bin folder registered in the machine hive, as an installation has it.
class RegisteredLibrary {
public:
    RegisteredLibrary()
    {
        const QString path = qEnvironmentVariable("ARDENA_BIN_DIR") + "/libPylonex.so";
        void *lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        auto reg = lib ? reinterpret_cast<HRESULT (*)()>(dlsym(lib, "DllRegisterServer")) : nullptr;
        registered = reg && reg() == S_OK;
    }
    bool registered = false;

private:
    ctitest::PrivateHives m_hives;
};


// A call event of the server: "CNCALLOFFERING", "CNCALLCONNECTED", "CNCALLDESTROYED", ...
inline void PushCall(FakeCtiServer &fake, const char *event, int lineId, int callId, const std::string &local,
                     const std::string &current)
{
    FakeCtiServer::Fields fields{{"LINEID", FakeCtiServer::Number(lineId)},
                                 {"CALLID", FakeCtiServer::Number(callId)},
                                 {"LOCALNR", FakeCtiServer::Text(local)}};
    if (!current.empty())
        fields.push_back(
            {"REMOTECONTACT", FakeCtiServer::Text("<CurrentNumberSC>" + current + "</CurrentNumberSC>")});
    fake.PushEvent(event, fields);
}

// A folder holding the echo desk (built beside the test programs) as
// "ardena": each start appends one line "<arg1><arg2>..." to the file `echo`
// of the folder. Needs the application object.
class EchoDeskFolder {
public:
    EchoDeskFolder()
    {
        QFile::copy(QCoreApplication::applicationDirPath() + "/caller_echo_desk", m_dir.filePath("ardena"));
        qputenv("ARDENA_ECHO_FILE", QFile::encodeName(echoFile()));
    }
    QString path() const { return m_dir.path(); }
    QString echoFile() const { return m_dir.filePath("echo"); }
    QStringList Starts() const
    {
        QFile f(echoFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace callertest
