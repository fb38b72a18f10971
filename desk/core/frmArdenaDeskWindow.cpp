// frmArdena as the desk logic sees it: the load routine, the timers and the DeskWindow operations on the controls.
#include "desk/core/frmArdena.h"

#include "desk/core/CallDuration.h"
#include "desk/core/CallLifeCycle.h"
#include "desk/core/DeskStartup.h"
#include "desk/core/DefaultPrinter.h"
#include "desk/core/frmSubtitle.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTextEdit>

bool frmArdena::Form_Load(const QString &commandLine)
{
    // Small until a client is loaded.
    if (txtGrmsg) {
        QFont greeting = txtGrmsg->font();
        greeting.setPointSizeF(10);
        txtGrmsg->setFont(greeting);
    }
    return RunStartup(*this, *this, *m_calls, commandLine);
}

void frmArdena::InitLanguages() { ::InitLanguages(*this); }

void frmArdena::tmrCheckTemp_Timer()
{
    // The next poll counts from the end of this one: a poll that a slow
    // server held never runs straight into the next, the window takes its
    // input in between.
    tmrCheckTemp->stop();
    m_calls->CheckTemp();
    if (tmrTimeOut->isActive() && !Ended())
        tmrCheckTemp->start();
}

void frmArdena::tmrTimeOut_Timer() { m_calls->TimeOut(); }

void frmArdena::tmrDurationShow_Timer()
{
    if (stbPanels.empty())
        return;
    stbPanels[3]->setText(FormatCallDuration(callStartTime.secsTo(Clock::current().now())));
}

void frmArdena::SetUserInitialsBox(const QString &initials)
{
    if (txtUserInitials)
        txtUserInitials->setText(initials);
}

void frmArdena::FillClientList(const QStringList &entries)
{
    if (!cmbCompname)
        return;
    cmbCompname->clear();
    cmbCompname->addItems(entries);
    cmbCompname->setCurrentIndex(-1);
}

void frmArdena::FillLanguageList(const QStringList &shortNames)
{
    if (!lstLanguages)
        return;
    lstLanguages->clear();
    lstLanguages->addItems(shortNames);
    if (lstLanguages->count() > 0) {
        lstLanguages->setCurrentRow(0);
        lstLanguages_Click();
    }
}

void frmArdena::DisablePrintWithoutPrinter()
{
    if (chkMsgType.empty())
        return;
    // A print server that did not answer in time leaves Print offered: a
    // send then says what the printer did.
    const std::optional<QStringList> names = AvailablePrinterNames();
    if (!names || !names->isEmpty())
        return;
    chkMsgType[3]->setChecked(false);
    chkMsgType[3]->setEnabled(false);
}

void frmArdena::ShowCaller(const CallerDetails &caller)
{
    txtCallphonenr->setText(caller.phoneNr);
    if (txtEmailortel)
        txtEmailortel->setText(caller.phoneNr);
    txtCallperson->setText(caller.person);
    txtCallcomp->setText(caller.company);
    txtCallcity->setText(caller.city);
}

void frmArdena::ShowUnknownCaller() { txtCallphonenr->setText(QStringLiteral("unknown")); }

DeskWindow::Answer frmArdena::ShowMessage(const QString &title, const QString &text, Buttons buttons)
{
    const auto answer = MessageBox::show(isVisible() ? this : nullptr, title, text,
                                         buttons == Buttons::YesNo ? MessageBox::Buttons::YesNo : MessageBox::Buttons::Ok);
    switch (answer) {
    case MessageBox::Answer::Yes: return Answer::Yes;
    case MessageBox::Answer::No: return Answer::No;
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

void frmArdena::ShowSubtitle(const QString &text, int seconds, int fontSize) { ::ShowSubtitle(text, seconds, fontSize); }

bool frmArdena::SubtitleBusy() const { return frmSubtitle::busy(); }

void frmArdena::HideWindow() { hide(); }

void frmArdena::StopRingingTimers()
{
    tmrCheckTemp->stop();
    tmrTimeOut->stop();
}

void frmArdena::StartDurationTimer() { tmrDurationShow->start(); }

void frmArdena::SelectClientByMSN(const QString &msn)
{
    const int index = FindClientIndex(msn);
    if (index >= 0 && index < cmbCompname->count()) {
        cmbCompname->setCurrentIndex(index);
        cmbCompname_Click();
    }
    if (cmbCompname->currentIndex() < 0)
        txtCompname->setText(QStringLiteral("MSN (") + msn + QStringLiteral(") not found!"));
}
