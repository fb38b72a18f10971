// frmArdena's closing: the close box, "Exit" and the end of the program, and what each records.
#include "desk/core/frmArdena.h"

#include "common/db/Error.h"
#include "desk/core/ActiveCalls.h"
#include "desk/core/CallLifeCycle.h"
#include "desk/core/DeliveryRecordReport.h"
#include "desk/core/DeskSettings.h"
#include "desk/core/SendMessage.h"
#include "desk/core/modDeklaration.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QStringList>

#include <functional>

bool frmArdena::ConfirmEnd()
{
    bool ask = true;
    m_closeServerGone.clear();
    try {
        ask = SettingIsOn(QStringLiteral("AskBeforeCancel"));
    } catch (const db::Error &e) {
        // Without the setting, the operator decides.
        if (e.LostConnection())
            m_closeServerGone = e.description();
    } catch (...) {
    }
    if (!ask)
        return true;
    return ShowMessage(QStringLiteral("Warning"),
                       QStringLiteral("Are you sure you want to close the window without sending a message?"),
                       DeskWindow::Buttons::YesNo)
           == DeskWindow::Answer::Yes;
}

void frmArdena::closeEvent(QCloseEvent *event)
{
    if (m_ended || programEnding) {
        event->accept();
        return;
    }
    event->ignore();
    // A send under way ends the call itself once delivered; ending the
    // program under it would lose the message.
    if (SendRunning())
        return;
    if (!ConfirmEnd())
        return;
    // A ringing window is only dismissed: its boxes were loaded at start and
    // typed text is dropped, as when it ends by its time-out or the answer.
    if (!IncCall) {
        if (Callernrexists
            && !TextsFitDatabase({txtCallcomp->text(), txtCallperson->text(), txtCallcity->text()}))
            return;
    }
    recordClosing(true);
    EndProgram();
}

void frmArdena::recordClosing(bool withCaller)
{
    // The window closes whatever fails: the box tells what the tables lack.
    QStringList unstored;
    // A note whose storing went unanswered is looked up first, as the next
    // send would: its transaction may hold the caller's count already.
    SendMessage::ClosingNotes notes;
    if (m_send) {
        notes = sendLogic().LookUpBeforeClosing(!m_closeServerGone.isEmpty());
        if (m_closeServerGone.isEmpty())
            m_closeServerGone = notes.lostError;
    }
    QString error = m_closeServerGone;
    // One lost server costs the close one wait: what follows is named, not tried.
    const auto record = [&](const QString &what, const std::function<void()> &write) {
        if (!m_closeServerGone.isEmpty()) {
            unstored << what;
            return;
        }
        try {
            write();
        } catch (const db::Error &e) {
            unstored << (e.number() == db::OutcomeUnknown
                    ? what + QStringLiteral(" (perhaps stored: the connection broke)") : what);
            if (error.isEmpty())
                error = e.description();
            if (e.LostConnection())
                m_closeServerGone = e.description();
        }
    };
    if (withCaller && !IncCall && Callernrexists) {
        const QString caller = QStringLiteral("the caller %1 (Company: %2, Person: %3, City: %4) and this call's count")
                                   .arg(Param2, txtCallcomp->text(), txtCallperson->text(), txtCallcity->text());
        if (notes.count == SendMessage::CallerCount::NotStored)
            record(caller, [this] { UpdateCallerData(); });
        else if (notes.count == SendMessage::CallerCount::Unknown)
            unstored << caller + QStringLiteral(" (perhaps stored with the message)");
    }
    if (ConCall)
        record(EndOfCallRecord(), [this] { DeleteAnsweredRows(Param1, ActiveCallNr); });
    if (!unstored.isEmpty() || !notes.states.isEmpty())
        ShowMessage(QStringLiteral("Ardena II"), ClosingRecordReport(notes.states, unstored, error));
}

void frmArdena::mnuExit_Click()
{
    if (!ConfirmEnd())
        return;
    // As the close box, without the caller's record.
    recordClosing(false);
    EndProgram();
}

void frmArdena::EndProgram()
{
    if (m_ended)
        return;
    // The mail dialogue waits in event loops of its own, which an ended
    // program no longer runs: the end waits for the send.
    if (SendRunning()) {
        m_endAfterSend = true;
        return;
    }
    savePosition();
    programEnding = true;
    m_ended = true;
    m_calls->Stop();
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    QCoreApplication::exit(0);
}
