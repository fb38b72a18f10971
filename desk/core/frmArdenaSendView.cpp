// The send view of the call window: boxes through the message-box seam, progress in the send dialog.
#include "desk/core/frmArdenaSendView.h"

#include "desk/mail/frmMailSendDialog.h"
#include "platform/gui/MessageBox.h"

FormSendView::FormSendView(QWidget *owner, frmMailSendDialog &dialog, std::function<void(bool)> running)
    : m_owner(owner), m_dialog(dialog), m_running(std::move(running)) {}

// Only the information icon is passed through. Any other Icon value shows the box with no icon.
void FormSendView::ShowMessage(const QString &title, const QString &text, Icon icon) {
    MessageBox::show(m_owner, title, text, MessageBox::Buttons::Ok,
        icon == Icon::Information ? MessageBox::Icon::Information : MessageBox::Icon::None);
}

bool FormSendView::AskYesNo(const QString &title, const QString &text) {
    return MessageBox::show(m_owner, title, text, MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes;
}

// The status is set before the dialog shows, so the dialog never appears with a stale status.
void FormSendView::ShowSendDialog(const QString &status) {
    m_dialog.lblStatus->setText(status);
    m_dialog.show();
}

void FormSendView::SetSendStatus(const QString &status) { m_dialog.lblStatus->setText(status); }

// The percent goes to the progress bar and the label text is shown beside it unchanged. No range
// check is made here.
void FormSendView::SetSendProgress(int percent, const QString &label) {
    m_dialog.pgbEmailSendPercent->setValue(percent);
    m_dialog.lblEmailSendPercent->setText(label);
}

void FormSendView::HideSendDialog() { m_dialog.hide(); }

void FormSendView::SetDeliveryRunning(bool running) {
    if (m_running)
        m_running(running);
}
