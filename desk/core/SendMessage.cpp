// SendMessage: the send action of the call window: stores the note and the caller, delivers each ticked type, logs the call.
#include "desk/core/SendMessage.h"

#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "common/db/Transaction.h"
#include "desk/core/CallDuration.h"
#include "desk/core/CallerUpdate.h"
#include "desk/core/DeliveryRecordReport.h"
#include "desk/core/GlobalLog.h"
#include "desk/core/PrintedMessage.h"
#include "desk/core/SendView.h"
#include "desk/core/modDeklaration.h"
#include "desk/mail/clsSendMail.h"
#include "platform/Clock.h"

#include <QPagedPaintDevice>

namespace {

// Title of most message boxes in this file.
const QString kArdena = QStringLiteral("Ardena II");

// The date and time texts written to the date and time columns. confirmNote later matches a stored
// note against these same texts.
QString dateText(const QDateTime &t) { return t.date().toString(Qt::ISODate); }
QString timeText(const QDateTime &t) { return t.time().toString(QStringLiteral("HH:mm:ss")); }

// Clears the running flag and gives the window its controls back, however the send ends.
class RunningGuard {
public:
    // Sets the flag and puts the view into its delivery state. The destructor undoes both, also
    // when a db::Error leaves Send.
    RunningGuard(bool &running, SendView &view) : m_running(running), m_view(view) {
        m_running = true;
        m_view.SetDeliveryRunning(true);
    }
    ~RunningGuard() {
        m_running = false;
        m_view.SetDeliveryRunning(false);
    }

private:
    bool &m_running;
    SendView &m_view;
};

} // namespace

// The mail class's three signals are connected once. m_send does the actual sending, and the
// handlers record its outcome while it runs.
SendMessage::SendMessage(clsSendMail &mail, SendView &view, Expand expand, SendMail send, OpenPrinter openPrinter)
    : m_mail(mail), m_view(view), m_expand(std::move(expand)), m_send(std::move(send)),
      m_openPrinter(std::move(openPrinter)) {
    connect(&m_mail, &clsSendMail::SendFailed, this, &SendMessage::poSendMail_SendFailed);
    connect(&m_mail, &clsSendMail::SendSuccesful, this, &SendMessage::poSendMail_SendSuccesful);
    connect(&m_mail, &clsSendMail::Progress, this, &SendMessage::poSendMail_Progress);
}

// Returns false only when nothing went out: a repeated click, no client, no type ticked, or the
// note could not be stored. Failed deliveries still return true and are listed in the closing
// report.
bool SendMessage::Send(const SendInputs &in) {
    // The mail class lets window messages through while it waits: a second
    // click must not start a second send.
    if (m_running)
        return false;
    if (in.clientIndex < 0) {
        m_view.ShowMessage(kArdena, QStringLiteral("No client selected!"));
        return false;
    }
    // At least one of the four types must be ticked; for example {0,0,1,0} goes ahead.
    bool any = false;
    for (int v : in.msgType)
        any = any || v != 0;
    if (!any) {
        m_view.ShowMessage(QStringLiteral("Warnung!"), QStringLiteral("Please select a recipient!"));
        return false;
    }

    // m_running stays true until Send returns, so a click that arrives during delivery is turned
    // away by the first check.
    RunningGuard guard(m_running, m_view);
    m_current = &in;
    // These lists collect the outcome of each recipient and record for the report at the end, so
    // they are cleared on every send.
    m_served.clear();
    m_notServed.clear();
    m_perhapsServed.clear();
    m_unstored.clear();
    m_databaseError.clear();
    if (!storeBeforeDelivery(in)) {
        // Nothing has gone out yet: the window stays, the typed message with it.
        m_current = nullptr;
        m_view.HideSendDialog();
        return false;
    }
    // Types 0 to 2 are mail kinds (Email, SMS and Fax in writeMsnLog), and 3 is the printout.
    for (int type = 0; type < 4; ++type)
        if (in.msgType[type] != 0)
            DeliverMessage(in, type);
    // Taken after delivery, so the logged duration includes the time spent sending.
    callEndTime = Clock::current().now();
    // Goes through store, so a failing statistics row is listed in the report and the end-of-call
    // record below still runs.
    store(QStringLiteral("the call's statistics"), [&] { writeMsnLog(in); });
    if (in.endCall)
        store(EndOfCallRecord(), in.endCall);
    m_current = nullptr;
    // A box is shown only when a record went unstored or a recipient was not served.
    if (!m_unstored.isEmpty() || !m_notServed.isEmpty())
        m_view.ShowMessage(kArdena,
            DeliveryRecordReport(m_served, m_notServed, m_unstored, m_databaseError, m_perhapsServed),
            SendView::Icon::Information);
    return true;
}

namespace {

const QString kMayBeStored = QStringLiteral(
    "The database did not confirm that the message was stored: it may have been stored. Nothing has been sent.\r\n"
    "Send it again once the database answers: the desk then looks for it first and stores it only once.");

} // namespace

// Returns true when the note is stored as this send's note and may go out. A note left unconfirmed
// by an earlier send is settled first: Unknown refuses the send, and Stored is reused without a
// second insert.
bool SendMessage::storeBeforeDelivery(const SendInputs &in) {
    // A note whose COMMIT went unanswered is looked for first, so that it and
    // the caller's count are never stored twice.
    if (m_unconfirmed && !m_unconfirmed->stored && confirmNote(m_unconfirmed) == NoteState::Unknown) {
        // The earlier session could not be ended or searched, so storing again might duplicate the
        // note and the caller's count.
        m_view.ShowMessage(kArdena, kMayBeStored);
        return false;
    }
    try {
        // The settings first, and the note with the caller as one: a send
        // that fails before delivery leaves no row, so Send again counts once.
        SetUpMail();
        // A note already found stored skips storeNoteAndCaller, so its row and the caller's change
        // are written only once.
        if (!m_unconfirmed)
            storeNoteAndCaller(in);
    } catch (const db::Error &e) {
        const QString error = QStringLiteral("Database error: ") + e.description();
        // stored was set by an earlier confirmNote, so the failure came from SetUpMail. The note
        // stays pending for the next send.
        if (m_unconfirmed && m_unconfirmed->stored) {
            // Found stored before the failure: Send again sends it, and stores it no more.
            m_view.ShowMessage(kArdena, error + QStringLiteral("\r\n\r\nThe message was stored, but nothing has been sent. "
                                                               "Send it again once the database answers: it is not "
                                                               "stored again."));
            return false;
        }
        // With no pending note, the failure happened before any COMMIT went out, so nothing was
        // stored.
        switch (m_unconfirmed ? confirmNote(m_unconfirmed) : NoteState::NotStored) {
        case NoteState::NotStored:
            m_view.ShowMessage(
                kArdena, error + QStringLiteral("\r\n\r\nThe message was not stored. Nothing has been sent."));
            return false;
        case NoteState::Unknown:
            m_view.ShowMessage(kArdena, kMayBeStored + QStringLiteral("\r\n\r\n") + error);
            return false;
        case NoteState::Stored:
            break; // stored after all: it goes out now
        }
    }
    // From here on the note is this send's.
    m_unconfirmed.reset();
    return true;
}

// Ends the old session first, then looks for the row by its ID and the MSN, date and time it was
// stored with. Unknown covers a session that cannot be ended and any database error; lostError
// receives only lost-connection errors.
SendMessage::NoteState SendMessage::confirmNote(std::optional<UnconfirmedNote> &note, QString *lostError) {
    try {
        // The old session may still carry out the COMMIT it received, and
        // holds the rows it changed until it ends: end it first.
        dbConnection.SelectDB(QStringLiteral("ardena_user"));
        // The recorded session start is passed along, so the kill applies to that session only.
        if (!dbConnection.KillConnection(note->session, db::Connection::LogonLimitMs, note->sessionStartedMs))
            return NoteState::Unknown;
        // A server restarted before the COMMIT took may have given its ID to
        // another desk's note since.
        db::Recordset rs;
        rs.Open(QStringLiteral("select ID from `msg_content` where ID=? and MSN=? and ContentDate=? and ContentTime=?"),
            dbConnection, {note->id, note->stamp.msn, note->stamp.date, note->stamp.time});
        // ID 0 means the note's own insert went unanswered, so no COMMIT was sent and nothing can
        // be stored.
        if (note->id == 0 || rs.Eof()) {
            note.reset();
            return NoteState::NotStored;
        }
        note->stored = true;
        // Set so that the journal rows written during delivery point at the note that was found.
        lastMsgContentID = note->id;
        return NoteState::Stored;
    } catch (const db::Error &e) {
        if (lostError && e.LostConnection())
            *lostError = e.description();
        return NoteState::Unknown;
    }
}

namespace {

const QString kNoteStoredNotSent =
    QStringLiteral("The message was stored, but it was not sent: the journal holds it.");
const QString kNoteNotStored = QStringLiteral("The message was neither stored nor sent.");
const QString kNoteMayBeStored = QStringLiteral(
    "The database did not confirm that the message was stored: it may have been stored. It was not sent.");
const QString kSavedNoteStored = QStringLiteral("The message saved for later use was stored.");
const QString kSavedNoteNotStored = QStringLiteral("The message to be saved for later use was not saved.");
const QString kSavedNoteMayBeStored = QStringLiteral(
    "The database did not confirm that the message saved for later use was saved: it may have been saved.");

} // namespace

// For closing the window: reports in plain text what became of each pending note. Once a lookup
// has lost the connection, or when serverGone is set, the remaining notes count as Unknown without
// another try.
SendMessage::ClosingNotes SendMessage::LookUpBeforeClosing(bool serverGone) {
    ClosingNotes out;
    // As the next send or save would: the old session ends first, then its row is looked for.
    const auto lookUp = [&](std::optional<UnconfirmedNote> &note) {
        if (note->stored)
            return NoteState::Stored;
        if (serverGone || !out.lostError.isEmpty())
            return NoteState::Unknown;
        return confirmNote(note, &out.lostError);
    };
    if (m_unconfirmed) {
        switch (lookUp(m_unconfirmed)) {
        case NoteState::Stored:
            out.states << kNoteStoredNotSent;
            // Tells the caller whether the caller's count was stored together with the note.
            out.count = CallerCount::Stored;
            break;
        case NoteState::NotStored:
            out.states << kNoteNotStored;
            break;
        case NoteState::Unknown:
            out.states << kNoteMayBeStored;
            out.count = CallerCount::Unknown;
            break;
        }
    }
    if (m_unconfirmedSave) {
        const NoteState state = lookUp(m_unconfirmedSave);
        out.states << (state == NoteState::Stored      ? kSavedNoteStored
                          : state == NoteState::NotStored ? kSavedNoteNotStored
                                                          : kSavedNoteMayBeStored);
    }
    return out;
}

// Records the session ID and start time before any statement runs, so that an unanswered COMMIT
// can later be checked by ending that exact session. When statements returns false, no commit is
// made.
bool SendMessage::storeNote(std::optional<UnconfirmedNote> &pending, const std::function<bool()> &statements) {
    db::Transaction transaction(dbConnection);
    const std::uint64_t session = dbConnection.ServerConnectionId();
    const long long started = dbConnection.SessionStartedMs();
    // Cleared so that, if the insert itself fails, the pending note carries ID 0.
    lastMsgContentID = 0;
    try {
        if (!statements())
            return false;
        transaction.Commit();
    } catch (const db::Error &e) {
        // Sent, but no answer: the server may have carried it out, and its
        // session may still hold the rows. The ID is 0 when the note's own
        // insert went unanswered: no COMMIT was sent then.
        if (e.LostConnection() && !e.NotSent())
            pending = UnconfirmedNote{lastMsgContentID, session, started, m_lastNote};
        // Always rethrown. pending is filled only for a request that was sent and lost its answer.
        throw;
    }
    return true;
}

namespace {
// Time for a restarting server to come back before a record is tried once more.
constexpr qint64 kRetryPauseMs = 3000;
} // namespace

// Only the first error text of a send is kept for the report.
void SendMessage::noteDatabaseError(const db::Error &error) {
    if (m_databaseError.isEmpty())
        m_databaseError = error.description();
}

// Writes once. An error that reached the server records what was lost without retrying, because it
// may already be written. An error raised before sending waits kRetryPauseMs and tries once more.
void SendMessage::store(const QString &what, const std::function<void()> &write) {
    try {
        write();
        return;
    } catch (const db::Error &e) {
        if (!e.NotSent()) {
            noteDatabaseError(e);
            // Cut off on its way, it may have been written: never twice.
            m_unstored << (e.LostConnection() ? what + QStringLiteral(" (perhaps stored: the connection broke)") : what);
            return;
        }
    }
    // A 3000 ms pause before the single second attempt.
    Clock::current().wait(kRetryPauseMs);
    try {
        write();
    } catch (const db::Error &e) {
        noteDatabaseError(e);
        m_unstored << what;
    }
}

// Runs reads at most twice: only a lost connection on the first attempt is retried, after the
// pause. Any other error, or a second failure, records the error and returns false, so reads must
// be safe to repeat.
bool SendMessage::read(const std::function<void()> &reads) {
    for (int attempt = 0;; ++attempt) {
        try {
            reads();
            return true;
        } catch (const db::Error &e) {
            if (attempt > 0 || !e.LostConnection()) {
                noteDatabaseError(e);
                return false;
            }
        }
        Clock::current().wait(kRetryPauseMs);
    }
}

// Inserts one msg_content row and records its key. Errors go to the caller; the transaction comes
// from storeNote.
bool SendMessage::SaveContent(const SendInputs &in) {
    if (in.clientIndex < 0) {
        m_view.ShowMessage(kArdena, QStringLiteral("No client selected!"));
        return false;
    }
    const QDateTime now = Clock::current().now();
    // Stored before the insert, so that storeNote can copy it into a pending note if the answer is
    // lost.
    m_lastNote = {in.call.clientMSN, dateText(now), timeText(now)};
    dbConnection.SelectDB(QStringLiteral("ardena_user"));
    // param2 is stored as CallerNr.
    dbConnection.Execute(QStringLiteral("insert into `msg_content` (MSN, CompName, ContentDate, ContentTime, CallerNr, "
                                        "CallerComp, CallerPerson, CallerCity, LangID, YouveBeen, TheCaller, EmailOrTel, "
                                        "CallerInfos) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {in.call.clientMSN, in.compName, dateText(now), timeText(now), in.param2, in.call.callerCompany,
            in.call.callerPerson, in.call.callerCity, in.langId, in.call.youveBeenText, in.call.theCallerText,
            in.call.emailOrTel, in.call.moreInfos});
    // The key of this connection's own insert: right while other desks store notes too.
    lastMsgContentID = static_cast<std::int32_t>(dbConnection.InsertId());
    return true;
}

namespace {

const QString kMaySaved = QStringLiteral(
    "The database did not confirm that the message was saved: it may have been saved.\r\n"
    "Save it again once the database answers: the desk then looks for it first and saves it only once.");

} // namespace

// Saves the note without sending it. A pending save from an earlier attempt is settled first:
// Stored ends the save, and Unknown refuses it.
bool SendMessage::SaveForLater(const SendInputs &in) {
    if (in.clientIndex < 0)
        return SaveContent(in); // says "No client selected!"
    if (m_unconfirmedSave) {
        const NoteState state = confirmNote(m_unconfirmedSave);
        if (state == NoteState::Unknown) {
            m_view.ShowMessage(kArdena, kMaySaved);
            return false;
        }
        if (state == NoteState::Stored) {
            m_unconfirmedSave.reset();
            return true;
        }
    }
    try {
        // SaveContent returns true once a client is selected, so the transaction is always
        // committed unless a statement throws.
        storeNote(m_unconfirmedSave, [&] { return SaveContent(in); });
        return true;
    } catch (const db::Error &e) {
        const QString error = QStringLiteral("Database error: ") + e.description();
        switch (m_unconfirmedSave ? confirmNote(m_unconfirmedSave) : NoteState::NotStored) {
        case NoteState::NotStored:
            m_view.ShowMessage(kArdena, error + QStringLiteral("\r\n\r\nThe message was not saved."));
            return false;
        case NoteState::Unknown:
            m_view.ShowMessage(kArdena, kMaySaved + QStringLiteral("\r\n\r\n") + error);
            return false;
        case NoteState::Stored:
            m_unconfirmedSave.reset();
            return true;
        }
    }
    return false;
}

namespace {

// A CallerUpdate whose questions and messages go through the view.
CallerUpdate callerUpdate(SendView &view) {
    return CallerUpdate(
        dbConnection, [&view](const QString &q) { return view.AskYesNo(QStringLiteral("Warnung"), q); },
        [&view](const QString &text) { view.ShowMessage(kArdena, text); });
}

// param2 is the caller number, and callerAsRead holds the caller as it was read.
CallerInput callerOf(const SendInputs &in) {
    return {in.param2, {in.call.callerCompany, in.call.callerPerson, in.call.callerCity}, in.callerAsRead};
}

} // namespace

// Does nothing for a caller number that is not on file. This runs outside any note transaction.
void SendMessage::UpdateCallerData(const SendInputs &in) {
    if (!in.callerNrExists)
        return;
    CallerUpdate caller = callerUpdate(m_view);
    const CallerInput input = callerOf(in);
    caller.Record(input, [&](const CallerUpdate::Plan &plan) { return caller.Apply(input, plan); });
}

// For a known caller number, Record supplies its plan, and the note and the caller change commit
// together. When Record returns false, or the number is new, the note is stored on its own.
void SendMessage::storeNoteAndCaller(const SendInputs &in) {
    CallerUpdate caller = callerUpdate(m_view);
    const CallerInput input = callerOf(in);
    // The question comes before the transaction; a row changed after it
    // rolls the note back with it and asks again.
    const auto store = [&](const CallerUpdate::Plan *plan) {
        return storeNote(m_unconfirmed, [&] {
            SaveContent(in);
            return !plan || caller.Apply(input, *plan);
        });
    };
    if (!in.callerNrExists || !caller.Record(input, [&](const CallerUpdate::Plan &plan) { return store(&plan); }))
        store(nullptr);
}

// Copies the SMTP settings from the first settings row into the mail class. Authentication is used
// only when SMTPAuthentification is "1".
void SendMessage::SetUpMail() {
    dbConnection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from settings"), dbConnection);
    auto field = [&rs](const char *name) { return rs.Fields(QString::fromLatin1(name)).Value(); };
    m_mail.setEmailAddressValidation(0);
    if (field("SMTPAuthentification") == QLatin1String("1")) {
        m_mail.setUseAuthentication(true);
        m_mail.setUsername(field("SMTPAuthUser"));
        m_mail.setPassword(field("SMTPAuthPass"));
    } else {
        m_mail.setUseAuthentication(false);
    }
    m_mail.setSMTPHost(field("SMTPServer"));
    m_mail.setFrom(field("MailSender"));
    m_mail.setFromDisplayName(field("MailSenderName"));
    m_mail.setCharSet(field("MailCharSet"));
    rs.Close();
}

// Swaps in in for the call and restores the previous value afterwards, so it works both inside
// Send and alone. Type 3 prints, 0 to 2 mail, and any other value does nothing.
void SendMessage::DeliverMessage(const SendInputs &in, int type) {
    const SendInputs *outer = m_current;
    m_current = &in;
    if (type == 3)
        deliverPrint(in);
    else if (type >= 0 && type < 3)
        deliverMail(in, type);
    m_current = outer;
}

namespace {

const QString kPerhapsDeliveredNote = QStringLiteral("may have been delivered: the SMTP Host did not confirm it");

} // namespace

// Sends one mail per ticked recipient of the type. The text and the copy address are read with one
// retry; a recipient whose data cannot be read is listed as not served and skipped.
void SendMessage::deliverMail(const SendInputs &in, int type) {
    for (const SendRecipient &entry : in.recipients[type]) {
        if (!entry.ticked)
            continue;
        // Global, so that the success handler can log the address.
        MsgAdr = entry.address;
        ExpandedMessage msg;
        QString copy;
        const bool readable = read([&] {
            msg = m_expand(type, in.langId, MsgAdr, entry.name);
            dbConnection.SelectDB(QStringLiteral("ardena_master"));
            db::Recordset rs;
            rs.Open(QStringLiteral("select * from settings"), dbConnection);
            copy = rs.Fields(QStringLiteral("MailCopy")).Value();
        });
        if (!readable) {
            m_notServed << MsgAdr;
            continue;
        }
        m_view.ShowSendDialog(QStringLiteral("Sending message to ") + MsgAdr);
        m_mail.setAsHTML(msg.html);
        m_mail.setRecipient(msg.recipient);
        m_mail.setRecipientDisplayName(entry.name);
        if (!copy.isEmpty())
            m_mail.setBccRecipient(copy);

        m_mail.setSubject(msg.subject);
        m_mail.setMessage(msg.text);
        // Reset before every mail. The signal handlers set the outcome while m_send runs.
        m_outcome = Outcome::None;
        m_outcomeLog.clear();
        m_send(m_mail);
        // A dialogue that ended without an outcome event leaves the window up otherwise.
        if (m_outcome == Outcome::None)
            m_view.HideSendDialog();
        if (m_outcome == Outcome::Sent)
            m_served << MsgAdr;
        if (m_outcome == Outcome::Unconfirmed)
            m_perhapsServed << MsgAdr;
        // The log line is written here, after the dialogue: Sent goes at notice level, anything
        // else at error level.
        if (!m_outcomeLog.isEmpty()) {
            const QString line = m_outcomeLog;
            const std::int16_t level = m_outcome == Outcome::Sent ? LogNotice : LogError;
            store(QStringLiteral("the log entry \"") + line + QStringLiteral("\""),
                [&] { WriteGlobalLog(line, level, in.call.clientMSN, in.param2); });
        }
        // Only a mail the server took counts as sent in the journal; one it
        // may have taken says so, so that nobody sends it again unasked.
        const QString note = m_outcome == Outcome::Unconfirmed ? kPerhapsDeliveredNote : QString();
        // A journal row is written for every attempted mail. It is marked sent only for
        // Outcome::Sent.
        store(QStringLiteral("the journal entry of the mail to ") + MsgAdr, [&] {
            writeOutbox(in, {type, msg.recipient, entry.name, msg.subject, msg.text, m_outcome == Outcome::Sent, note});
        });
    }
}

// Prints the type 3 text and logs and journals the result. It counts as served only when the page
// printed and the submit left no error.
void SendMessage::deliverPrint(const SendInputs &in) {
    QString text;
    if (!read([&] { text = m_expand(3, in.langId, QStringLiteral("-Print-"), QString()).text; })) {
        m_notServed << QStringLiteral("the printer");
        return;
    }
    m_view.ShowSendDialog(QStringLiteral("Sending message to printer..."));
    QString error;
    // With no opener or no job, error stays as the opener set it, or becomes "no default printer".
    std::unique_ptr<PrintJob> job = m_openPrinter ? m_openPrinter(error) : nullptr;
    if (!job) {
        if (error.isEmpty())
            error = QStringLiteral("no default printer");
    } else {
        PrintedMessage page;
        const bool printed = page.Print(job->Device(), text, [this](double percent) {
            m_view.SetSendProgress(static_cast<int>(percent), ProgressLabel(percent));
        });
        // Submit may fill error, so a spooler refusal also counts as not served.
        if (!printed)
            error = page.error();
        else
            job->Submit(error); // the job goes to the spooler
    }
    m_view.HideSendDialog();
    const QString logLine = error.isEmpty() ? QStringLiteral("printed message") : QStringLiteral("Printer error: ") + error;
    if (error.isEmpty()) {
        m_served << QStringLiteral("the printer");
    } else {
        // The other types and the call's log row must not be lost over it.
        m_view.ShowMessage(kArdena, logLine, SendView::Icon::Information);
    }
    store(QStringLiteral("the log entry \"") + logLine + QStringLiteral("\""), [&] {
        WriteGlobalLog(logLine, error.isEmpty() ? LogNotice : LogError, in.call.clientMSN, in.param2);
    });
    store(QStringLiteral("the journal entry of the printout"),
        [&] { writeOutbox(in, {3, QString(), QString(), QString(), text, error.isEmpty(), QString()}); });
}

// Builds the insert from the columns that apply. DateSent and TimeSent go in only for sent rows,
// and MsgNote only when the note has text; otherwise they keep their defaults. A sent mail with no
// note has 14 values.
void SendMessage::writeOutbox(const SendInputs &in, const Outbox &row) {
    const QDateTime now = Clock::current().now();
    dbConnection.SelectDB(QStringLiteral("ardena_client"));
    QString sql = QStringLiteral("insert into `msg_outbox` (MsgContentID, MSN, CompName, MsgDate, MsgTime, LangID, "
                                 "MessageType, Recipient, RecipientDisplayName, Subject, Text, MsgSent");
    // lastMsgContentID links the row to the note stored for this send.
    db::Params params{lastMsgContentID, in.call.clientMSN, in.compName, dateText(now), timeText(now), in.langId, row.type,
        row.recipient, row.displayName, row.subject, row.text, row.sent ? 1 : 0};
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
    if (row.sent) {
        sql += QStringLiteral(", DateSent, TimeSent");
        marks += QStringLiteral(", ?, ?");
        params.emplace_back(dateText(now));
        params.emplace_back(timeText(now));
    }
    if (!row.note.isEmpty()) {
        sql += QStringLiteral(", MsgNote");
        marks += QStringLiteral(", ?");
        params.emplace_back(row.note);
    }
    dbConnection.Execute(sql + QStringLiteral(") values (") + marks + QStringLiteral(")"), params);
}

// Writes one msnlogs row per send. It holds the number of ticked recipients for each mail type,
// Print 1 when printing was ticked, and the duration, user and computer.
void SendMessage::writeMsnLog(const SendInputs &in) {
    QStringList columns{QStringLiteral("MSN"), QStringLiteral("LogDate"), QStringLiteral("LogTime")};
    db::Params params{in.call.clientMSN, dateText(callEndTime), timeText(callEndTime)};
    static const char *const typeColumns[] = {"Email", "SMS", "Fax"};
    for (int type = 0; type < 3; ++type) {
        const auto &list = in.recipients[type];
        // For example, three Email recipients with two ticked give Email=2, and an empty SMS list
        // leaves the SMS column out.
        if (list.empty())
            continue; // the column keeps its default
        int ticked = 0;
        for (const SendRecipient &r : list)
            ticked += r.ticked ? 1 : 0;
        columns << QString::fromLatin1(typeColumns[type]);
        params.emplace_back(ticked);
    }
    if (in.msgType[3] != 0) {
        columns << QStringLiteral("Print");
        params.emplace_back(1);
    }
    columns << QStringLiteral("Duration") << QStringLiteral("UserInitials") << QStringLiteral("UserName")
            << QStringLiteral("ComputerName");
    params.emplace_back(SendDuration(in.callStartTime, callEndTime));
    params.emplace_back(in.call.userInitials);
    params.emplace_back(currentUserName);
    params.emplace_back(localComputerName);

    // One placeholder per column, so the columns and params stay the same length.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    dbConnection.SelectDB(QStringLiteral("ardena_user"));
    dbConnection.Execute(QStringLiteral("insert into `msnlogs` (") + columns.join(QStringLiteral(", "))
            + QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
        params);
}

// The mail class decides between a failure and a possible delivery.
void SendMessage::poSendMail_SendFailed(const QString &Explanation) {
    m_outcome = m_mail.MayHaveBeenDelivered() ? Outcome::Unconfirmed : Outcome::Failed;
    // Each text of the explanation ends with CR LF; the last one would
    // leave an empty line in the box and a line break in the log.
    QString explanation = Explanation;
    // For example, "timeout\r\n" becomes "timeout".
    while (explanation.endsWith(u'\n') || explanation.endsWith(u'\r'))
        explanation.chop(1);
    const QString text = QStringLiteral("SMTP error: ") + explanation;
    m_view.ShowMessage(QStringLiteral("SMTP Error"), text, SendView::Icon::Information);
    // Logged once the dialogue is over: a database failure must not end up in the mail class.
    m_outcomeLog = text;
    m_view.HideSendDialog();
}

void SendMessage::poSendMail_SendSuccesful() {
    m_outcome = Outcome::Sent;
    m_view.SetSendStatus(QStringLiteral("Mail sent OK!"));
    // MsgAdr still holds the recipient that deliverMail set for this mail.
    m_outcomeLog = QStringLiteral("sent message to ") + MsgAdr;
    m_view.HideSendDialog();
}

void SendMessage::poSendMail_Progress(int PercentComplete) {
    // The label is the percentage after a space, for example " 40".
    m_view.SetSendProgress(PercentComplete, QStringLiteral(" ") + QString::number(PercentComplete));
}

// The SendMail that hands the configured mail to the mail class.
void SendThroughMailClass(clsSendMail &mail) {
    mail.Send();
}
