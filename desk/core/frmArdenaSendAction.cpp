// frmArdena's send button: gathers the window's inputs and runs the send logic on them.
#include "desk/core/frmArdena.h"

#include "desk/core/ActiveCalls.h"
#include "desk/core/CallLifeCycle.h"
#include "desk/core/DefaultPrinter.h"
#include "desk/core/SendMessage.h"
#include "desk/core/frmArdenaSendView.h"
#include "desk/core/modDeklaration.h"
#include "desk/mail/clsSendMail.h"
#include "desk/mail/frmMailSendDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

// One mail class, send dialog, view and send logic per window: the send
// logic's own guard against a second click needs to outlive one click.
struct SendParts {
    // The send logic is given this mail object by reference, so it must live as long as these
    // parts.
    clsSendMail mail;
    frmMailSendDialog *dialog = nullptr; // owned by the window
    std::unique_ptr<FormSendView> view;
    std::unique_ptr<SendMessage> send;
    // Points into the SendInputs local to cmdSend_Click. It is set just before Send and cleared
    // right after, so the message expander reads it only during that call.
    const CallInputs *call = nullptr; // the inputs of the send under way
    // Mirrors the state the view reports. SendRunning and cmdSend_Click read it to refuse a second
    // start.
    bool running = false;
};

namespace {

// Maps a check box's three states to the integer the send inputs hold: unchecked 0, checked 1,
// partially checked 2.
int boxState(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

} // namespace

SendParts &frmArdena::sendParts()
{
    // The parts are built on first use and kept in m_send for the window's life. The lambdas
    // capture the raw pointer, which stays valid because m_send is never replaced once it is set.
    if (!m_send) {
        auto parts = std::make_shared<SendParts>();
        parts->dialog = new frmMailSendDialog(this);
        SendParts *raw = parts.get();
        // While a delivery runs, this disables send, preview and the five top menus, and it
        // enables them again afterwards. It also records the state in raw->running.
        parts->view = std::make_unique<FormSendView>(this, *parts->dialog, [this, raw](bool running) {
            raw->running = running;
            cmdSend->setEnabled(!running);
            cmdPreview->setEnabled(!running);
            for (QMenu *menu : {mnuFile, mnuMessage, mnuExtras, mnuConfiguration, mnuQMark})
                menu->menuAction()->setEnabled(!running);
        });
        parts->send = std::make_unique<SendMessage>(
            parts->mail, *parts->view,
            [raw](int type, int langId, const QString &address, const QString &name) {
                // Stored messages are expanded against the inputs of the send under way, or
                // against empty CallInputs when no send is running.
                return ExpandStoredMessage(raw->call ? *raw->call : CallInputs{}, type, langId, address, name);
            },
            SendThroughMailClass, OpenDefaultPrinter);
        m_send = std::move(parts);
    }
    return *m_send;
}

SendMessage &frmArdena::sendLogic()
{
    return *sendParts().send;
}

bool frmArdena::SendRunning() const
{
    // Returns false before the first send or save, when no parts exist yet. It does not build
    // them, which lets it stay const.
    return m_send && m_send->running;
}

SendInputs frmArdena::CurrentSendInputs() const
{
    SendInputs in;
    in.clientIndex = cmbCompname->currentIndex();
    in.compName = txtCompname->text();
    in.langId = CurrentLangID();
    // There are four message-type boxes, but recipient lists for only the first three types.
    for (int type = 0; type < 4; ++type)
        in.msgType[type] = boxState(chkMsgType[type]);
    for (int type = 0; type < 3; ++type) {
        const QListWidget *list = lstMessages[type];
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem *item = list->item(i);
            // Each list row becomes a recipient with its text, the address at the same index in
            // MsgAddresses (empty when that vector is shorter than the list), and whether the row
            // is checked.
            in.recipients[type].push_back({item->text(),
                i < int(MsgAddresses[type].size()) ? MsgAddresses[type][i] : QString(),
                item->checkState() == Qt::Checked});
        }
    }
    in.call = CurrentCallInputs();
    in.param2 = Param2;
    in.callerNrExists = Callernrexists;
    // The caller as read is passed on only when it was read for the same number as Param2.
    // Otherwise the field keeps its default.
    if (CallerAsReadNr == Param2)
        in.callerAsRead = CallerAsRead;
    in.callStartTime = callStartTime;
    return in;
}

void frmArdena::cmdSend_Click()
{
    SendParts &parts = sendParts();
    if (parts.running || !MessageFitsDatabase())
        return;

    SendInputs in = CurrentSendInputs();
    if (ConCall)
        in.endCall = [this] { DeleteAnsweredRows(Param1, ActiveCallNr); };
    // in dies when this method returns, so the pointer is valid only while Send runs.
    parts.call = &in.call;
    const bool done = parts.send->Send(in);
    parts.call = nullptr;
    // When the send did not finish, the window stays open unless it was set to end after sending.
    if (!done && !m_endAfterSend)
        return;
    // A send that ran to its end has ended the call and told what failed.
    if (!done && ConCall)
        m_calls->EndActiveCall();
    EndProgram();
}
