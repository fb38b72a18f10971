// The send view of the call window: boxes through the message-box seam, progress in the send dialog.
#pragma once

#include "desk/core/SendView.h"

#include <functional>

class QWidget;
class frmMailSendDialog;

class FormSendView : public SendView {
public:
    // running: turns send, preview and the menus off and on again.
    FormSendView(QWidget *owner, frmMailSendDialog &dialog, std::function<void(bool)> running = {});

    void ShowMessage(const QString &title, const QString &text, Icon icon) override;
    bool AskYesNo(const QString &title, const QString &text) override;
    void ShowSendDialog(const QString &status) override;
    void SetSendStatus(const QString &status) override;
    void SetSendProgress(int percent, const QString &label) override;
    void HideSendDialog() override;
    void SetDeliveryRunning(bool running) override;

private:
    QWidget *m_owner;
    frmMailSendDialog &m_dialog;
    std::function<void(bool)> m_running;
};
