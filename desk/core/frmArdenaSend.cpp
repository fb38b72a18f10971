// The call window's send wiring: the default printer and the send view on the window's controls.
#include "desk/core/frmArdenaSend.h"

#include "desk/mail/frmMailSendDialog.h"
#include "platform/gui/MessageBox.h"

#include <QPrinter>

// Returns nullptr rather than an unusable device, so callers must check the result before painting
// on it.
std::unique_ptr<QPagedPaintDevice> OpenDefaultPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Both tests are needed: an empty name means Qt found no default printer, and isValid turns
    // away a printer Qt cannot use.
    if (printer->printerName().isEmpty() || !printer->isValid())
        return nullptr;
    // The spooler names the job after it.
    printer->setDocName(QStringLiteral("Ardena message"));
    // The QPrinter goes back as its QPagedPaintDevice base, and the caller owns it through the
    // unique_ptr.
    return printer;
}

FormSendView::FormSendView(QWidget *owner, frmMailSendDialog &dialog, std::function<void(bool)> running)
    : m_owner(owner), m_dialog(dialog), m_running(std::move(running)) {}

void FormSendView::ShowMessage(const QString &title, const QString &text, Icon icon) {
    MessageBox::show(m_owner, title, text, MessageBox::Buttons::Ok,
        icon == Icon::Information ? MessageBox::Icon::Information : MessageBox::Icon::None);
}

bool FormSendView::AskYesNo(const QString &title, const QString &text) {
    return MessageBox::show(m_owner, title, text, MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes;
}

void FormSendView::ShowSendDialog(const QString &status) {
    m_dialog.lblStatus->setText(status);
    m_dialog.show();
}

void FormSendView::SetSendStatus(const QString &status) { m_dialog.lblStatus->setText(status); }

void FormSendView::SetSendProgress(int percent, const QString &label) {
    m_dialog.pgbEmailSendPercent->setValue(percent);
    m_dialog.lblEmailSendPercent->setText(label);
}

void FormSendView::HideSendDialog() { m_dialog.hide(); }

// The callback is empty by default, so a view built without one skips the enable and disable step.
void FormSendView::SetDeliveryRunning(bool running) {
    if (m_running)
        m_running(running);
}
