// SendView: what the send logic needs of the call window: boxes, the question and the progress window.
#pragma once

#include <QString>

class SendView {
public:
    enum class Icon { None, Information };

    virtual ~SendView() = default;

    // A box with an OK button.
    virtual void ShowMessage(const QString &title, const QString &text, Icon icon = Icon::None) = 0;
    // A Yes/No question without icon; true for Yes.
    virtual bool AskYesNo(const QString &title, const QString &text) = 0;

    // The progress window, shown without being modal, with its status line.
    virtual void ShowSendDialog(const QString &status) = 0;
    virtual void SetSendStatus(const QString &status) = 0;
    // The bar and the label (" " and the whole percent).
    virtual void SetSendProgress(int percent, const QString &label) = 0;
    virtual void HideSendDialog() = 0;

    // Send, preview and the menus are off while a delivery runs.
    virtual void SetDeliveryRunning(bool running) = 0;
};
