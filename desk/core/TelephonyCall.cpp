// TelephonyCall: places one call through the telephony library, created by class id and called by name.
#include "desk/core/TelephonyCall.h"

#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "desk/core/LateBound.h"
#include "desk/core/modDeklaration.h"
#include "platform/Clock.h"
#include "platform/com/Guid.h"

#include <QThread>

#include <memory>
#include <mutex>

namespace {

// Pylonex.Application
const CLSID applicationClass = *com::guidFromString(QStringLiteral("{25462ED6-6DE2-455F-80E9-E3CE0273E586}"));

// What the window thread and the worker of one attempt share.
class Attempt {
public:
    // Worker: once Connect succeeded.
    void Connected()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        connected_ = true;
    }
    // Worker: false once the desk gave up.
    bool StillWanted()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return !givenUp_;
    }
    // Worker: about to send MakeCall, unless the desk gave up; a give-up
    // after this cannot stop the call.
    bool StartDialling()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        dialling_ = !givenUp_;
        return dialling_;
    }
    void Finish(TelephonyCallResult result)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        result_ = std::move(result);
        finished_ = true;
    }
    // Window thread.
    bool Finished()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return finished_;
    }
    // The result when the dialogue ended meanwhile; otherwise gives up and
    // says how far it had come.
    TelephonyCallResult GiveUp()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (finished_)
            return result_;
        givenUp_ = true;
        if (!connected_)
            return {TelephonyCallResult::ConnectFailed, QString()};
        return {dialling_ ? TelephonyCallResult::MayHaveCalled : TelephonyCallResult::CallFailed,
                QStringLiteral("The TAPI server did not answer within ") + QString::number(kCallDialogueLimitMs / 1000)
                    + QStringLiteral(" seconds.")};
    }

private:
    std::mutex lock_;
    bool connected_ = false;
    bool dialling_ = false;
    bool givenUp_ = false;
    bool finished_ = false;
    TelephonyCallResult result_{TelephonyCallResult::CallFailed, QString()};
};

bool underWay = false; // the window thread's own

// The library's failure for a request without reply or connection.
constexpr HRESULT kConnectionError = HRESULT(0x80040005);

// Opens every line, then dials from the line named by FirstLine; stops
// without dialling once the desk has given up.
TelephonyCallResult::Kind dial(LateBound &app, const QString &number, Attempt &attempt, QString &error)
{
    LateBound first, lines, line;
    QString firstNumber;
    std::vector<LateBound> all;
    const bool ok = app.CallObject(QStringLiteral("FirstLine"), first)
                    && first.CallText(QStringLiteral("Number"), firstNumber)
                    && app.CallObject(QStringLiteral("Lines"), lines) && lines.Items(all);
    if (!ok) {
        error = !app.Error().isEmpty() ? app.Error() : !first.Error().isEmpty() ? first.Error() : lines.Error();
        return TelephonyCallResult::CallFailed;
    }
    for (LateBound &each : all) {
        if (!attempt.StillWanted())
            return TelephonyCallResult::CallFailed;
        if (!each.Call(QStringLiteral("Open"))) {
            error = each.Error();
            return TelephonyCallResult::CallFailed;
        }
    }
    if (!lines.CallObject(QStringLiteral("Item"), line, {firstNumber})) {
        error = lines.Error();
        return TelephonyCallResult::CallFailed;
    }
    if (!attempt.StartDialling())
        return TelephonyCallResult::CallFailed;
    if (!line.Call(QStringLiteral("MakeCall"), {number.trimmed()})) {
        error = line.Error();
        // No reply (or the connection gone) after the request may have
        // left the call placed; only a refusal says it was not.
        return line.Result() == kConnectionError ? TelephonyCallResult::MayHaveCalled
                                                 : TelephonyCallResult::CallFailed;
    }
    return TelephonyCallResult::Called;
}

// The whole dialogue, on the worker thread that owns the object.
TelephonyCallResult dialogue(const TelephonyLogon &logon, const QString &number, Attempt &attempt)
{
    LateBound app;
    if (!app.Create(applicationClass))
        return {TelephonyCallResult::NotAvailable, app.Error()};
    if (!app.Call(QStringLiteral("SetServer"), {logon.server, logon.port})
        || !app.Call(QStringLiteral("SetLogin"), {logon.user, logon.password})
        || !app.Call(QStringLiteral("Connect")))
        return {TelephonyCallResult::ConnectFailed, app.Error()};
    attempt.Connected();
    QString error;
    const TelephonyCallResult::Kind kind = dial(app, number, attempt, error);
    app.Call(QStringLiteral("Dispose"));
    return {kind, error};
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
    if (underWay)
        return {TelephonyCallResult::Busy, QString()};
    underWay = true;
    const auto attempt = std::make_shared<Attempt>();
    // The worker keeps its own share: it may outlive this wait by the
    // library's own request time-out.
    QThread *worker = QThread::create([attempt, logon, number] { attempt->Finish(dialogue(logon, number, *attempt)); });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    Clock::current().wait(kCallDialogueLimitMs, [&attempt] { return attempt->Finished(); });
    underWay = false;
    return attempt->GiveUp();
}

bool TelephonyCallUnderWay() { return underWay; }
