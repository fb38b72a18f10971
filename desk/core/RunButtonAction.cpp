// RunButtonAction: what an extended button does: open, print or explore through the shell, or place a call.
#include "desk/core/RunButtonAction.h"

#include "desk/core/GlobalLog.h"
#include "desk/core/TelephonyCall.h"
#include "desk/core/modDeklaration.h"
#include "platform/ShellExecute.h"

#include <map>

namespace {

// Line break placed between the parts of a notice text, so that the heading, the code and the
// error text each start on their own line.
const QString crlf = QStringLiteral("\r\n");
// Title of the notices in this file, except the TAPI connect failure, which passes its own title.
const QString appTitle = QStringLiteral("Ardena");

// Maps the stored action onto a shell verb and reports the result as a bool. Any action other than
// open or print runs as explore, but RunButtonActionOutcome only ever passes open, print or
// explore here. A failure shows the code and its text to the operator before false is returned.
bool shellAction(int action, const QString &link, const QString &parameters, const QString &directory,
                 const ActionNotice &notice)
{
    int code = 0;
    switch (action) {
    case ButtonOpen:
        // Only open passes the stored parameters and working directory. Print and explore pass
        // empty strings for both.
        code = platform::ShellExecute(platform::ShellVerb::Open, link, parameters, directory, 1);
        break;
    case ButtonPrint:
        code = platform::ShellExecute(platform::ShellVerb::Print, link, QString(), QString(), 0);
        break;
    default:
        code = platform::ShellExecute(platform::ShellVerb::Explore, link, QString(), QString(), 1);
        break;
    }
    // Success is judged by whether ShellErrorText has a text for the code, not by its range. A
    // code with no entry counts as success, while 0 and 2 have texts and count as failure.
    const QString text = ShellErrorText(code);
    if (text.isEmpty())
        return true;
    notice(appTitle, QStringLiteral("The following error occured while executing the button's link: ") + crlf
                         + QString::number(code) + QLatin1Char(' ') + text);
    return false;
}

// Reads the TAPIServer value from the settings table through the shared dbConnection and
// dbRecordset2. This leaves ardena_master selected on dbConnection, and only the first row is
// read.
QString tapiServer()
{
    dbConnection.SelectDB(QStringLiteral("ardena_master"));
    dbRecordset2.Open(QStringLiteral("select * from settings"), dbConnection);
    const QString server = dbRecordset2.Fields(QStringLiteral("TAPIServer")).Value();
    dbRecordset2.Close();
    return server;
}

// Places one call through the configured TAPI server and turns the telephony result into a
// ButtonOutcome. The operator gets a notice for every result except Called and Busy.
ButtonOutcome callAction(const QString &link, const ActionNotice &notice)
{
    if (TelephonyCallUnderWay())
        return ButtonOutcome::Ran; // the press shows as busy; one call at a time
    const QString server = tapiServer();
    // An empty TAPIServer setting means no server is configured, so no call is attempted.
    if (server.isEmpty()) {
        notice(appTitle, QStringLiteral("TAPIServer was not configured! Call cannot be forwarded!"));
        return ButtonOutcome::Failed;
    }
    // The logon is built from the server read above, and the button's link is passed as the
    // target. The desk can end while this runs, which is why programEnding is checked next.
    const TelephonyCallResult result = PlaceTelephonyCall(ButtonCallLogon(server), link);
    if (programEnding) // the desk closed meanwhile: no box on the way out
        return result.kind == TelephonyCallResult::Called ? ButtonOutcome::Ran : ButtonOutcome::Failed;
    switch (result.kind) {
    case TelephonyCallResult::Called:
    // Busy is handled like Called: no notice is shown and the result counts as Ran.
    case TelephonyCallResult::Busy:
        return ButtonOutcome::Ran;
    // Kept apart from Failed so that RunExtendedButton writes a "may have been placed" log line.
    // RunButtonAction still reports it as false.
    case TelephonyCallResult::MayHaveCalled:
        notice(appTitle, QStringLiteral("The call to '") + link.trimmed() + QStringLiteral("' may have been placed!")
                             + crlf + result.error);
        return ButtonOutcome::MayHaveCalled;
    case TelephonyCallResult::ConnectFailed:
        notice(QStringLiteral("Ardena II"),
               QStringLiteral("Cannot connect to TAPI server on '") + server + QStringLiteral("'!") + crlf
                   + QStringLiteral("Please check your settings!") + crlf + crlf
                   + QStringLiteral("You can change the TAPI server host under Configuration -> Other settings -> "
                                    "TAPI server host."));
        return ButtonOutcome::Failed;
    case TelephonyCallResult::NotAvailable:
        notice(appTitle, QStringLiteral("The telephony library (Pylonex.Application) is not available!") + crlf
                             + result.error);
        return ButtonOutcome::Failed;
    case TelephonyCallResult::CallFailed:
        // CallFailed leaves the switch and reaches the generic "could not be placed" notice below.
        break;
    }
    notice(appTitle, QStringLiteral("The call to '") + link.trimmed() + QStringLiteral("' could not be placed!")
                         + crlf + result.error);
    return ButtonOutcome::Failed;
}

} // namespace

// The table is built once, on the first call. Any code not listed gives an empty string, which the
// callers here take as success.
QString ShellErrorText(int code)
{
    static const std::map<int, QString> texts = {
        {0, QStringLiteral("System was out of memory, executable file was corrupt, or relocations were invalid.")},
        {2, QStringLiteral("File was not found.")},
        {3, QStringLiteral("Path was not found.")},
        {5, QStringLiteral("Attempt was made to dynamically link to a task, or there was a sharing or "
                           "network-protection error.")},
        {6, QStringLiteral("Library required separate data segments for each task.")},
        {8, QStringLiteral("There was insufficient memory to start the application.")},
        {10, QStringLiteral("Windows version was incorrect.")},
        {11, QStringLiteral("Executable file was invalid. Either it was not a Windows application or there was an "
                            "error in the .EXE image.")},
        {12, QStringLiteral("Application was designed for a different operating system.")},
        {13, QStringLiteral("Application was designed for MS-DOS 4.0.")},
        {14, QStringLiteral("Type of executable file was unknown.")},
        {15, QStringLiteral("Attempt was made to load a real-mode application (developed for an earlier version of "
                            "Windows).")},
        {16, QStringLiteral("Attempt was made to load a second instance of an executable file containing multiple "
                            "data segments that were not marked read-only.")},
        {19, QStringLiteral("Attempt was made to load a compressed executable file. The file must be decompressed "
                            "before it can be loaded.")},
        {20, QStringLiteral("Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this "
                            "application was corrupt.")},
        {21, QStringLiteral("Application requires Microsoft Windows 32-bit extensions.")},
        {31, QStringLiteral("No association for the specified file type found.")},
    };
    const auto found = texts.find(code);
    return found == texts.end() ? QString() : found->second;
}

// Dispatches on the stored action number. Values 1 to 3 go to the shell, 4 goes to the call path,
// and 0 or any other number does nothing and reports Ran.
ButtonOutcome RunButtonActionOutcome(int ButtonAction, const QString &ButtonLink, const QString &ButtonParameters,
                                     const QString &ButtonDirectory, const ActionNotice &notice)
{
    switch (ButtonAction) {
    case ButtonOpen:
    case ButtonPrint:
    case ButtonExplore:
        return shellAction(ButtonAction, ButtonLink, ButtonParameters, ButtonDirectory, notice) ? ButtonOutcome::Ran
                                                                                                : ButtonOutcome::Failed;
    case ButtonCall:
        return callAction(ButtonLink, notice);
    default:
        return ButtonOutcome::Ran; // no action
    }
}

// Both Failed and MayHaveCalled become false here, so a possible call is not told apart from a
// failure.
bool RunButtonAction(int ButtonAction, const QString &ButtonLink, const QString &ButtonParameters,
                     const QString &ButtonDirectory, const ActionNotice &notice)
{
    return RunButtonActionOutcome(ButtonAction, ButtonLink, ButtonParameters, ButtonDirectory, notice)
           == ButtonOutcome::Ran;
}

// Reads the row for this msn and button from ardena_client, runs it, and writes one global log
// line for the outcome.
bool RunExtendedButton(const QString &msn, int index, const ActionNotice &notice)
{
    dbConnection.SelectDB(QStringLiteral("ardena_client"));
    dbRecordset.Open(QStringLiteral("select * from `msn_button` where MSN=? and ButtonNr=?"), dbConnection,
                     {msn, index});
    // No row is stored for this button: nothing runs, no log line is written, and the press counts
    // as success.
    if (dbRecordset.Eof()) {
        dbRecordset.Close();
        return true;
    }
    const int action = dbRecordset.Fields(QStringLiteral("ButtonAction")).Value().toInt();
    const QString link = dbRecordset.Fields(QStringLiteral("ButtonLink")).Value();
    const QString parameters = dbRecordset.Fields(QStringLiteral("ButtonParameters")).Value();
    const QString directory = dbRecordset.Fields(QStringLiteral("ButtonDirectory")).Value();
    // The row's values are copied out before the recordset is closed. The call path then switches
    // dbConnection to ardena_master to read the TAPI server.
    dbRecordset.Close();
    if (action == ButtonCall && TelephonyCallUnderWay())
        return true; // one call at a time: this press places none and logs nothing
    const ButtonOutcome outcome = RunButtonActionOutcome(action, link, parameters, directory, notice);
    // Buttons are numbered from 1 in the log, so index 0 appears as "(Button 1)".
    const QString button = QStringLiteral("> (Button ") + QString::number(index + 1) + QLatin1Char(')');
    switch (outcome) {
    case ButtonOutcome::Ran:
        WriteGlobalLog(QStringLiteral("running external command <") + link + button, LogNotice, msn, QString());
        break;
    case ButtonOutcome::Failed:
        WriteGlobalLog(QStringLiteral("error occured while running <") + link + button, LogError, msn, QString());
        break;
    // A possible call is logged at error level with its own wording, so the log tells it apart
    // from a plain failure.
    case ButtonOutcome::MayHaveCalled:
        WriteGlobalLog(QStringLiteral("call may have been placed <") + link + button,
                       LogError, msn, QString());
        break;
    }
    return outcome == ButtonOutcome::Ran;
}
