// The call window's send wiring: the default printer and the send view on the window's controls.
#pragma once

#include "desk/core/SendView.h"

#include <QPagedPaintDevice>

#include <functional>
#include <memory>

class QWidget;
class frmMailSendDialog;

// The system's default printer, or nullptr when none is installed.
std::unique_ptr<QPagedPaintDevice> OpenDefaultPrinter();

// Boxes through the message-box seam, progress in the send dialog.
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
