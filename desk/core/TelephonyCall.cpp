// TelephonyCall: places one call through the telephony library, created by class id and called by name.
#include "desk/core/TelephonyCall.h"

#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "desk/core/LateBound.h"
#include "desk/core/modDeklaration.h"
#include "platform/com/Guid.h"

namespace {

// Pylonex.Application
const CLSID applicationClass = *com::guidFromString(QStringLiteral("{25462ED6-6DE2-455F-80E9-E3CE0273E586}"));

// Opens every line, then dials from the line named by FirstLine.
bool dial(LateBound &app, const QString &number, QString &error)
{
    LateBound first, lines, line;
    QString firstNumber;
    std::vector<LateBound> all;
    const bool ok = app.CallObject(QStringLiteral("FirstLine"), first)
                    && first.CallText(QStringLiteral("Number"), firstNumber)
                    && app.CallObject(QStringLiteral("Lines"), lines) && lines.Items(all);
    if (!ok) {
        error = !app.Error().isEmpty() ? app.Error() : !first.Error().isEmpty() ? first.Error() : lines.Error();
        return false;
    }
    for (LateBound &each : all) {
        if (!each.Call(QStringLiteral("Open"))) {
            error = each.Error();
            return false;
        }
    }
    if (!lines.CallObject(QStringLiteral("Item"), line, {firstNumber})
        || !line.Call(QStringLiteral("MakeCall"), {number.trimmed()})) {
        error = !lines.Error().isEmpty() ? lines.Error() : line.Error();
        return false;
    }
    return true;
}

} // namespace

TelephonyLogon ButtonCallLogon(const QString &tapiServer)
{
    const QString ini = iniFilePath.isEmpty() ? IniFilePath() : iniFilePath;
    const QString section = QStringLiteral("ardena");
    TelephonyLogon logon;
    logon.server = tapiServer;
    logon.user = ReadIniValue(ini, section, QStringLiteral("TAPIUser"), GetComputerNameString());
    logon.password = ReadIniValue(ini, section, QStringLiteral("TAPIPass"), QStringLiteral("quompa"));
    return logon;
}

TelephonyCallResult PlaceTelephonyCall(const TelephonyLogon &logon, const QString &number)
{
    LateBound app;
    if (!app.Create(applicationClass))
        return {TelephonyCallResult::NotAvailable, app.Error()};
    if (!app.Call(QStringLiteral("SetServer"), {logon.server, logon.port})
        || !app.Call(QStringLiteral("SetLogin"), {logon.user, logon.password})
        || !app.Call(QStringLiteral("Connect")))
        return {TelephonyCallResult::ConnectFailed, app.Error()};
    QString error;
    const bool called = dial(app, number, error);
    app.Call(QStringLiteral("Dispose"));
    if (!called)
        return {TelephonyCallResult::CallFailed, error};
    return {TelephonyCallResult::Called, QString()};
}
