// DeskWindow: what the start-up and the call life cycle ask of the call window, without widgets.
#pragma once

#include <QString>
#include <QStringList>

struct CallerDetails {
    QString phoneNr;
    QString person;
    QString company;
    QString city;
};

class DeskWindow {
public:
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    virtual ~DeskWindow() = default;

    // --- start-up
    // Topmost band as the on-top box says.
    virtual void ApplyOnTop() = 0;
    virtual void SetUserInitialsBox(const QString &initials) = 0;
    virtual void SetPositionTwips(double top, double left) = 0;
    // The first-run set-up; gives the host it configured or "" when none.
    virtual QString RunSetup() = 0;
    // The client list (entries "Company [MSN]") without a selection.
    virtual void FillClientList(const QStringList &entries) = 0;
    // The language list; selecting the first entry runs the language choice.
    virtual void FillLanguageList(const QStringList &shortNames) = 0;
    // Unticks and disables the message type "Print" when there is no printer.
    virtual void DisablePrintWithoutPrinter() = 0;
    virtual void ShowCaller(const CallerDetails &caller) = 0;
    virtual void ShowUnknownCaller() = 0;
    virtual Answer ShowMessage(const QString &title, const QString &text, Buttons buttons = Buttons::Ok) = 0;

    // --- call life cycle
    virtual void ShowSubtitle(const QString &text, int seconds, int fontSize) = 0;
    virtual bool SubtitleBusy() const = 0;
    virtual void HideWindow() = 0;
    // Compact ringing window: menus off, translucent when asked, timers on,
    // client list off, short height, lower frames and status bar hidden.
    virtual void MakeRingingWindow(bool translucent) = 0;
    virtual void StopRingingTimers() = 0;
    virtual void StartDurationTimer() = 0;
    // Selects the client whose MSN equals msn exactly, or shows it as not found.
    virtual void SelectClientByMSN(const QString &msn) = 0;

    // Ends the process: saves the position, unloads the windows. Nothing of
    // the caller's path may run afterwards.
    virtual void EndProgram() = 0;
    virtual bool Ended() const = 0;
};
