// SendMessage: the send action of the call window: stores the note and the caller, delivers each ticked type, logs the call.
#pragma once

#include "desk/core/CallState.h"
#include "desk/core/DefaultPrinter.h"
#include "desk/core/ExpandStoredMessage.h"
#include "desk/core/TemplateValues.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class clsSendMail;
namespace db {
class Error;
}
class SendView;

// One entry of a recipient list: lstMessages(type) entry and MsgAddresses(type, i).
struct SendRecipient {
    QString name;
    QString address;
    bool ticked = false;
};

// What the call window holds when the operator sends.
struct SendInputs {
    int clientIndex = -1;       // list index of cmbCompname
    QString compName;           // txtCompname
    int langId = 0;             // languageIDs of the language list index
    std::array<int, 4> msgType{}; // chkMsgType: 0 off, 1 ticked, 2 greyed
    std::array<std::vector<SendRecipient>, 3> recipients; // E-Mail, SMS, Fax
    CallInputs call;            // MSN, caller boxes, answers (their texts), initials, user
    QString param2;             // the caller number
    bool callerNrExists = false; // the command line carried a caller number
    std::optional<CallerRow> callerAsRead; // what the window read from `callers` for param2
    QDateTime callStartTime;
    // Removes the answered row of the call, when the window has one: the
    // last record of a send, so that its failure is told with the delivery.
    std::function<void()> endCall;
};

class SendMessage : public QObject {
    Q_OBJECT
public:
    using Expand = std::function<ExpandedMessage(int type, int langId, const QString &address, const QString &name)>;
    using SendMail = std::function<void(clsSendMail &)>;
    // A job on the default printer, or nullptr (with the reason in error, when
    // it is other than that there is none).
    using OpenPrinter = std::function<std::unique_ptr<PrintJob>(QString &error)>;

    SendMessage(clsSendMail &mail, SendView &view, Expand expand, SendMail send, OpenPrinter openPrinter);

    // The send action. True when it got past its two checks and ran to its
    // end: the caller then ends the active call and the program. False after
    // a refusal, while a delivery runs, or when the database failed before
    // anything went out (shown; nothing stored, the operator may send again).
    //
    // Once delivery has begun a database failure never stops it, nor passes
    // for a mail failure: each record is written on its own, once more after
    // a pause when the server could not be reached, and what still fails is
    // listed at the end with the recipients that were served. The send
    // still ends, so that nothing is delivered twice.
    bool Send(const SendInputs &in);

    // Stores the note; false (after "No client selected!") without a client.
    bool SaveContent(const SendInputs &in);
    // "Save for later use": the note on its own. False after a box when it
    // was not stored or may have been; saving again then looks for it first
    // and never stores it twice.
    bool SaveForLater(const SendInputs &in);
    // Records the caller in `callers`, asking before changing stored details
    // (see CallerUpdate).
    void UpdateCallerData(const SendInputs &in);

    // What a close without sending learns of notes whose storing went
    // unanswered, looked up as the next send or save would look them up.
    enum class CallerCount { NotStored, Stored, Unknown };
    struct ClosingNotes {
        QStringList states; // what became of each such note, for the close box
        // The send's note carried the caller's count in its transaction:
        // the close counts the caller only when that is NotStored.
        CallerCount count = CallerCount::NotStored;
        QString lostError; // the server could not be reached: the close tries nothing further
    };
    // serverGone: the close already found the server away; nothing is tried.
    ClosingNotes LookUpBeforeClosing(bool serverGone);
    // Mail settings from `settings` onto the mail class.
    void SetUpMail();
    // Delivers one message type: 0 E-Mail, 1 SMS, 2 Fax, 3 Print.
    void DeliverMessage(const SendInputs &in, int type);

    std::int32_t lastMsgContentID = 0;
    QDateTime callEndTime;
    QString MsgAdr;

    // Handlers of the mail class's events.
    void poSendMail_SendFailed(const QString &Explanation);
    void poSendMail_SendSuccesful();
    void poSendMail_Progress(int PercentComplete);

private:
    // Unconfirmed: the mail server had the whole mail when its answer was lost.
    enum class Outcome { None, Sent, Failed, Unconfirmed };
    struct Outbox {
        int type = 0;
        QString recipient, displayName, subject, text;
        bool sent = false;
        QString note; // MsgNote
    };
    // Writes one record of a delivery; a database failure is noted, not thrown.
    void store(const QString &what, const std::function<void()> &write);
    // Reads what a recipient's mail needs; false (noted) when the database
    // cannot be read even after a pause.
    bool read(const std::function<void()> &reads);
    void noteDatabaseError(const db::Error &error);
    // The note and the caller's count and changes, as one transaction that is
    // never open while the caller question is on screen.
    void storeNoteAndCaller(const SendInputs &in);
    // Stores what the send needs before anything goes out; false after a box
    // (nothing has gone out; the operator may send again).
    bool storeBeforeDelivery(const SendInputs &in);
    enum class NoteState { Stored, NotStored, Unknown };
    // A note (and the caller's count, in the same transaction) whose
    // statements were sent but never answered; `stored` once it was found.
    // What tells this desk's note from another's that a restarted server
    // gave the same ID: its client and the moment it was stored.
    struct NoteStamp {
        QString msn, date, time;
    };
    struct UnconfirmedNote {
        std::int32_t id = 0;       // 0 when the note's insert itself went unanswered
        std::uint64_t session = 0; // the server's id of the connection that sent them
        long long sessionStartedMs = 0;
        NoteStamp stamp;
        bool stored = false;
    };
    // Whether the note whose COMMIT got no answer is stored: ends its old
    // session, then looks for its row. A lost connection's error goes to
    // lostError when given.
    NoteState confirmNote(std::optional<UnconfirmedNote> &note, QString *lostError = nullptr);
    // Runs the note's statements (false: stop, rolled back) as one
    // transaction; a statement sent without answer leaves `pending` set.
    bool storeNote(std::optional<UnconfirmedNote> &pending, const std::function<bool()> &statements);
    void deliverMail(const SendInputs &in, int type);
    void deliverPrint(const SendInputs &in);
    void writeOutbox(const SendInputs &in, const Outbox &row);
    void writeMsnLog(const SendInputs &in);

    clsSendMail &m_mail;
    SendView &m_view;
    Expand m_expand;
    SendMail m_send;
    OpenPrinter m_openPrinter;
    const SendInputs *m_current = nullptr; // the send under way, for the handlers
    Outcome m_outcome = Outcome::None;
    QString m_outcomeLog; // the outcome's global log line, written once the dialogue is over
    bool m_running = false;
    QStringList m_served;    // recipients the mail server took; "the printer"
    QStringList m_notServed; // recipients whose mail could not be made
    QStringList m_perhapsServed; // recipients whose mail the server did not confirm
    QStringList m_unstored;  // records the database did not take
    QString m_databaseError; // the first database failure of the delivery
    NoteStamp m_lastNote; // of the note SaveContent stored last
    std::optional<UnconfirmedNote> m_unconfirmed;
    // The same for a note saved for later use.
    std::optional<UnconfirmedNote> m_unconfirmedSave;
};

// The mail class's own dialogue: what the call window passes as SendMail.
void SendThroughMailClass(clsSendMail &mail);
