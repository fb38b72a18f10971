// CallBridge: the bridge's log-on to the TAPI server and its reactions to the call and connection events.
#pragma once

#include "companions/caller/DeskCommand.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

struct IApplication;
struct ICall;
class ApplicationEventSink;

// A failure the bridge has no answer for (the library missing, a line that
// does not open, no first line): the program shows its number and
// description and ends.
class BridgeError : public std::runtime_error {
public:
    BridgeError(qint32 number, const QString &description);
    qint32 number() const { return m_number; }
    const QString &description() const { return m_description; }

private:
    qint32 m_number;
    QString m_description;
};

// Holds `eApp`, the one Application of the bridge, and `dndMode`. Every
// offered, connected and ended call adds a log line and, unless
// do-not-disturb is on, starts the desk with its command line; it never waits.
// Windows take the texts through the signals; all calls and events run on
// the thread that created the bridge.
class CallBridge : public QObject {
    Q_OBJECT
public:
    // Starts the program with the arguments as a new process, never through a
    // shell; gives why it could not, or an empty text when it started.
    using DeskStarter = std::function<QString(const QString &program, const QStringList &arguments)>;

    static constexpr int TapiPort = 7202;

    // programFolder: the folder of the bridge's own program file, where the desk lies.
    explicit CallBridge(const QString &programFolder, QObject *parent = nullptr);
    ~CallBridge() override;

    // The desk's program file beside the bridge, and whether it is there.
    QString DeskProgram() const;
    bool DeskProgramExists() const;
    // Replaces QProcess::startDetached (tests).
    void SetDeskStarter(DeskStarter starter);

    // Creates `eApp` by class id with its events, sets server (port 7202)
    // and log-on and connects. False when Connect fails for any reason (its
    // own text is dropped). BridgeError when Application cannot be created.
    bool Connect(const QString &tapiServerHost, const QString &user, const QString &password);
    // Opens every line of Lines in the collection's order; BridgeError when one fails.
    void OpenLines();
    // Number of FirstLine; BridgeError when there is none.
    QString FirstLineNumber();
    // After a successful start: the status panels and the log lines of a connected bridge.
    void ReportConnected();
    // Disposes of and releases `eApp`; nothing happens without one.
    void Dispose();

    bool DndMode() const { return m_dndMode; }
    // Switches do-not-disturb; the new state.
    bool SwitchDndMode();
    const QString &TapiServerHost() const { return m_tapiServerHost; }

    // A log line's timestamp: the clock's local date and time.
    static QString TimeStamp();
    // The first and last line around a start: timestamp, a blank and 59 asterisks.
    static QString BannerLine();
    // The log line (after its timestamp) of a desk that could not be started.
    static QString DeskStartFailureText(const QString &program, const QString &reason);
    // The message box text when Connect failed.
    static QString ConnectFailureText(const QString &host);

    // ---- events of eApp (the sink calls them) ----
    void eApp_OnCallEvent(CallEvent event, ICall *pCall);
    void eApp_OnDisconnect();
    void eApp_OnReconnect();

signals:
    // One entry of the event log, without its line end.
    void AppendLog(const QString &line);
    // Panel 1 to 3 of the status bar.
    void StatusText(int panel, const QString &text);
    void ShowBalloonTip(const QString &sMessage, const QString &sTitle, int eIcon, qint64 lTimeOutMs);

private:
    QString m_programFolder;
    QString m_tapiServerHost;
    IApplication *m_eApp = nullptr;
    std::unique_ptr<ApplicationEventSink> m_sink;
    std::uint32_t m_cookie = 0;
    bool m_dndMode = false;
    DeskStarter m_starter;
};
