// Start-up of the call desk, in the order the desk has always done it, under one error handler.
#include "desk/core/DeskStartup.h"

#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "desk/core/CallLifeCycle.h"
#include "desk/core/CallState.h"
#include "desk/core/CommandLine.h"
#include "desk/core/DebugLine.h"
#include "desk/core/DeskSettings.h"
#include "desk/core/DeskWindow.h"
#include "desk/core/GlobalLog.h"
#include "desk/core/Initials.h"
#include "desk/core/StartupErrors.h"
#include "desk/core/modDeklaration.h"
#include "platform/Clock.h"
#include "platform/UserName.h"

namespace {

const QString section = QStringLiteral("ardena");

// Shows the raw command line to the operator and logs it at error level with an empty MSN and
// caller number. It then ends the program, so the caller must return false at once.
void parameterError(DeskWindow &window, const QString &commandLine)
{
    window.ShowMessage(QString(), QStringLiteral("Fehler beim Verarbeiten der Parameter!\r\n\r\n") + commandLine);
    WriteGlobalLog(QStringLiteral("parameter error (") + commandLine + QLatin1Char(')'), LogError, QString(), QString());
    window.EndProgram();
}

void lookUpCaller(DeskWindow &window, CallState &call)
{
    // An empty second parameter means there is no caller number. The caller is then shown as
    // unknown and the callers table is not read.
    call.Callernrexists = !call.Param2.isEmpty();
    if (!call.Callernrexists) {
        window.ShowUnknownCaller();
        return;
    }
    dbConnection.SelectDB(QStringLiteral("ardena_user"));
    dbRecordset.Open(QStringLiteral("select * from `callers` where CallerNr=?"), dbConnection, {call.Param2});
    // The three fields are taken from the current row before Close. The row is kept on the call
    // together with the number it was read for, and that number is shown as the phone number.
    const CallerRow row{dbRecordset.Fields(QStringLiteral("CallerComp")).Value(),
                        dbRecordset.Fields(QStringLiteral("CallerPerson")).Value(),
                        dbRecordset.Fields(QStringLiteral("CallerCity")).Value()};
    dbRecordset.Close();
    call.CallerAsRead = row;
    call.CallerAsReadNr = call.Param2;
    window.ShowCaller(CallerDetails{call.Param2, row.person, row.company, row.city});
}

// Steps 3 to 13; false when the program ended.
bool prepare(DeskWindow &window, const QString &commandLine)
{
    // The settings path is set before any key is read; every later read and UserPassword use it.
    iniFilePath = IniFilePath();
    CreateIniFolder();

    window.ApplyOnTop();
    // The subtitle overlay is made on first use (frmSubtitle).
    programEnding = false;

    // The initials are derived from the user name, so the name must be fetched first. Both end up
    // in globals that WriteGlobalLog stores in each log row.
    currentUserName = GetUserName();
    currentUserInitials = MakeInitials(currentUserName);
    window.SetUserInitialsBox(currentUserInitials);
    localComputerName = GetDeskComputerNameString();

    sqlServerHost = ReadIniValue(iniFilePath, section, QStringLiteral("SQLServer"), QString());
    const QString debugFile = ReadIniValue(iniFilePath, section, QStringLiteral("DebugFile"), QString());
    // Defaults are 1980 twips for the top and 0 for the left edge. A present key that is not a
    // number throws DeskError, which RunStartup reports before ending the program.
    const double top = ReadEdgeTwips(iniFilePath, QStringLiteral("PosX"), 1980);
    const double left = ReadEdgeTwips(iniFilePath, QStringLiteral("PosY"), 0);
    window.SetPositionTwips(top, left);

    // A debug file that cannot be written is skipped; it never stops the desk.
    if (!debugFile.isEmpty())
        AppendDebugLine(debugFile, Clock::current().now(), localComputerName, currentUserName, commandLine);

    // A set-up command line, or no configured server host, runs the set-up. The host it returns
    // replaces the one read from the file, and an empty result ends the program.
    if (IsSetupCommandLine(commandLine) || sqlServerHost.isEmpty()) {
        sqlServerHost.clear();
        sqlServerHost = window.RunSetup();
        if (sqlServerHost.isEmpty()) {
            window.EndProgram();
            return false;
        }
    }

    // If opening the connection throws, the exception reaches the handler in RunStartup.
    dbConnection.Open(sqlServerHost, QStringLiteral("ardena_user"), UserPassword(iniFilePath),
                      QStringLiteral("ardena_master"), 3306);
    // The ringing window shows one client: reading and sorting all of them
    // would only delay it.
    const StartDecision start = DecideStart(commandLine);
    // The start decision is made here only to choose the client list; dispatch decides it again to
    // fill the call. On an incoming start, only the rows of param1's MSN are listed.
    if (start.path == StartPath::Incoming)
        InitClientOf(window, start.param1);
    else
        InitMSN(window);
    InitLanguages(window);
    // The call's start time is taken after both lists are filled and before dispatch runs.
    callStartTime = Clock::current().now();
    return true;
}

// Step 14; false when the program ended.
bool dispatch(DeskWindow &window, CallState &call, CallLifeCycle &calls, const QString &commandLine)
{
    // With no command line the desk opens as a manual desk. The call's parameters are left as they
    // were and no call handling runs.
    if (commandLine.isEmpty())
        return true;
    const StartDecision decision = DecideStart(commandLine);
    call.Param1 = decision.param1;
    call.Param2 = decision.param2;
    call.ActiveCallNr = ActiveCallNumber(decision.param2, decision.callId);
    // Each case returns whether the window should still be shown. Manual continues, Incoming and
    // both connect paths pass on the life cycle's answer, and CallEnded, EndSilently and
    // ParameterError always stop. ForcedConnect differs from Connected only in the flag passed.
    switch (decision.path) {
    case StartPath::Manual:
        return true;
    case StartPath::Incoming:
        return calls.Incoming();
    case StartPath::Connected:
        return calls.Connect(false);
    case StartPath::ForcedConnect:
        return calls.Connect(true);
    case StartPath::CallEnded:
        calls.CallEnded();
        return false;
    case StartPath::EndSilently:
        window.EndProgram();
        return false;
    case StartPath::ParameterError:
        parameterError(window, commandLine);
        return false;
    }
    return true;
}

} // namespace

bool RunStartup(DeskWindow &window, CallState &call, CallLifeCycle &calls, const QString &commandLine)
{
    try {
        // Because of the short-circuit, dispatch runs only after prepare succeeded, and neither
        // the printer check nor the caller lookup runs once the program has ended.
        if (!prepare(window, commandLine) || !dispatch(window, call, calls, commandLine))
            return false;
        // Asking the print system takes long; only the full window shows the box.
        if (!call.IncCall)
            window.DisablePrintWithoutPrinter();
        // The caller lookup runs for every start that gets this far, incoming ones included.
        lookUpCaller(window, call);
        if (!call.IncCall) {
            // ForcedCon is tested before ConCall, so a forced connection is logged as forced. With
            // ForcedCon false and ConCall true the event is "connected call".
            const QString event = call.ForcedCon ? QStringLiteral("connected call (forced)")
                                  : call.ConCall ? QStringLiteral("connected call")
                                                 : QStringLiteral("manual call");
            WriteGlobalLog(event, LogInfo, call.Param1, call.Param2);
        }
        return true;
    } catch (...) {
        // If the window had already ended, nothing is reported again. Otherwise the error is shown
        // and the program ends; either way the result is false.
        if (!window.Ended()) {
            ReportError(window, std::current_exception());
            window.EndProgram();
        }
        return false;
    }
}

namespace {

// Both client lists are filled through this function. It rebuilds clientMSN in row order, so index
// i of clientMSN matches entry i of the window's list, which FindClientIndex relies on.
void fillClientList(DeskWindow &window, const QString &sql, const db::Params &params = {})
{
    dbConnection.SelectDB(QStringLiteral("ardena_client"));
    dbRecordset.Open(sql, dbConnection, params);
    clientMSN.clear();
    QStringList entries;
    for (; !dbRecordset.Eof(); dbRecordset.MoveNext()) {
        const QString msn = dbRecordset.Fields(QStringLiteral("MSN")).Value();
        clientMSN.push_back(msn);
        // Each entry reads "CompanyName [MSN]", for example "Example [123]".
        entries << dbRecordset.Fields(QStringLiteral("CompanyName")).Value() + QStringLiteral(" [") + msn
                       + QLatin1Char(']');
    }
    dbRecordset.Close();
    window.FillClientList(entries);
}

} // namespace

void InitMSN(DeskWindow &window)
{
    fillClientList(window, QStringLiteral("select * From `msn_data` order by CompanyName"));
}

void InitClientOf(DeskWindow &window, const QString &msn)
{
    fillClientList(window, QStringLiteral("select * From `msn_data` where MSN=? order by CompanyName"), {msn});
}

void InitLanguages(DeskWindow &window)
{
    dbConnection.SelectDB(QStringLiteral("ardena_master"));
    dbRecordset.Open(QStringLiteral("select * from `languages`"), dbConnection);
    languageIDs.clear();
    QStringList names;
    for (; !dbRecordset.Eof(); dbRecordset.MoveNext()) {
        names << dbRecordset.Fields(QStringLiteral("LangShort")).Value();
        // LangID is converted with toShort, so a value that is not a number becomes 0. languageIDs
        // runs parallel to the names list.
        languageIDs.push_back(std::int16_t(dbRecordset.Fields(QStringLiteral("LangID")).Value().toShort()));
    }
    dbRecordset.Close();
    // This is the index of the last language; an empty table gives -1.
    lastLanguageIndex = std::int16_t(languageIDs.size() - 1);
    window.FillLanguageList(names);
}

int FindClientIndex(const QString &msn)
{
    // The search is linear and the first match wins when an MSN appears twice. An empty list gives
    // -1.
    for (size_t i = 0; i < clientMSN.size(); ++i)
        if (clientMSN[i] == msn)
            return int(i);
    return -1;
}
