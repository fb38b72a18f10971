// frmArdena's closing: the close box, "Exit" and the end of the program, and what each records.
#include "desk/core/frmArdena.h"

#include "desk/core/CallLifeCycle.h"
#include "desk/core/DeskSettings.h"
#include "desk/core/modDeklaration.h"

#include <QApplication>
#include <QCloseEvent>

bool frmArdena::ConfirmEnd()
{
    bool ask = true;
    try {
        ask = SettingIsOn(QStringLiteral("AskBeforeCancel"));
    } catch (...) {
        // Without the setting, the operator decides.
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
    if (!ConfirmEnd())
        return;
    UpdateCallerData();
    if (ConCall)
        m_calls->EndActiveCall();
    EndProgram();
}

void frmArdena::mnuExit_Click()
{
    if (!ConfirmEnd())
        return;
    if (ConCall)
        m_calls->EndActiveCall();
    EndProgram();
}

void frmArdena::EndProgram()
{
    if (m_ended)
        return;
    savePosition();
    programEnding = true;
    m_ended = true;
    m_calls->Stop();
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    QCoreApplication::exit(0);
}
