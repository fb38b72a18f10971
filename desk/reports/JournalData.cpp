// JournalData: what the journal reads: the client list, notes and deliveries of a month, one note, one delivery.
#include "desk/reports/JournalData.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"

namespace {

// Reads the named column of the row the recordset currently stands on, as text.
QString field(const db::Recordset &rs, const char *name)
{
    return rs.Fields(QString::fromLatin1(name)).Value();
}

} // namespace

QStringList JournalClientEntries(db::Connection &conn, db::Recordset &rs, const std::vector<QString> &clientMSN)
{
    // Each reader selects its database on the shared connection before opening; that selection is
    // still in force after return, so the next caller must choose its own.
    conn.SelectDB(QStringLiteral("ardena_client"));
    rs.Open(QStringLiteral("select * From `msn_data` order by CompanyName"), conn);
    QStringList entries;
    // Rows are paired with clientMSN by position only, not by the row's MSN column; with 3 rows
    // and 2 MSNs the third entry ends in " []", and MSNs beyond the row count are never used.
    for (size_t i = 0; !rs.Eof(); rs.MoveNext(), ++i) {
        const QString msn = i < clientMSN.size() ? clientMSN[i] : QString();
        entries << field(rs, "CompanyName") + QStringLiteral(" [") + msn + QLatin1Char(']');
    }
    rs.Close();
    return entries;
}

std::vector<JournalNode> JournalNotes(db::Connection &conn, db::Recordset &rs, const QString &msn,
                                      const MonthBounds &month)
{
    // Notes live in ardena_user while the client list and deliveries live in ardena_client, so the
    // switch comes before every query.
    conn.SelectDB(QStringLiteral("ardena_user"));
    // In the order the notes were stored, as the table gave them before its
    // (MSN, ContentDate) index.
    rs.Open(QStringLiteral("select * from msg_content where MSN=? and ContentDate between ? AND ? order by ID"), conn,
            {msn, month.from, month.to});
    std::vector<JournalNode> notes;
    // The key is "C" plus the row ID so NodeId can recover it; the text reads "ContentDate
    // ContentTime CompName (MSN) <- CallerNr".
    for (; !rs.Eof(); rs.MoveNext())
        notes.push_back({QStringLiteral("C") + field(rs, "ID"),
                         field(rs, "ContentDate") + QLatin1Char(' ') + field(rs, "ContentTime") + QLatin1Char(' ')
                             + field(rs, "CompName") + QStringLiteral(" (") + field(rs, "MSN")
                             + QStringLiteral(") <- ") + field(rs, "CallerNr")});
    rs.Close();
    return notes;
}

std::vector<JournalNode> JournalDeliveries(db::Connection &conn, db::Recordset &rs, const QString &noteId)
{
    conn.SelectDB(QStringLiteral("ardena_client"));
    // noteId is the bare ID, i.e. the note key after NodeId has dropped its "C".
    rs.Open(QStringLiteral("select * from msg_outbox where MsgContentID=?"), conn, {noteId});
    std::vector<JournalNode> deliveries;
    for (; !rs.Eof(); rs.MoveNext()) {
        // A MessageType that is not a number converts to 0 and is shown as "E-Mail".
        const int type = field(rs, "MessageType").toInt();
        QString text = field(rs, "MsgDate") + QLatin1Char(' ') + field(rs, "MsgTime") + QLatin1Char(' ')
                       + MessageTypeName(type);
        // A printout (type 3) has no recipient, so its text stops after the type name.
        if (type != 3)
            text += QStringLiteral(" to ") + field(rs, "RecipientDisplayName");
        // The "O" prefix keeps delivery keys apart from note keys in the same tree.
        deliveries.push_back({QStringLiteral("O") + field(rs, "ID"), text});
    }
    rs.Close();
    return deliveries;
}

QString MessageTypeName(int type)
{
    switch (type) {
    case 0: return QStringLiteral("E-Mail");
    case 1: return QStringLiteral("SMS");
    case 2: return QStringLiteral("Fax");
    case 3: return QStringLiteral("Print");
    default: return QString();
    }
}

// E.g. "C42" gives "42"; an empty key gives an empty ID.
QString NodeId(const QString &key)
{
    return key.mid(1);
}

std::optional<StoredNote> LoadStoredNote(db::Connection &conn, db::Recordset &rs, const QString &noteId)
{
    conn.SelectDB(QStringLiteral("ardena_user"));
    rs.Open(QStringLiteral("select * from msg_content where ID=?"), conn, {noteId});
    std::optional<StoredNote> note;
    // Only the first matching row is read; without one the result stays empty.
    if (!rs.Eof())
        note = StoredNote{field(rs, "MSN"),       field(rs, "CallerNr"),  field(rs, "CallerComp"),
                          field(rs, "CallerPerson"), field(rs, "CallerCity"), field(rs, "YouveBeen"),
                          field(rs, "TheCaller"), field(rs, "EmailOrTel"), field(rs, "CallerInfos")};
    // The recordset is closed whether or not a row was found, leaving it ready for the next Open.
    rs.Close();
    return note;
}

std::optional<StoredDelivery> LoadStoredDelivery(db::Connection &conn, db::Recordset &rs, const QString &deliveryId)
{
    conn.SelectDB(QStringLiteral("ardena_client"));
    rs.Open(QStringLiteral("select * from msg_outbox where ID=?"), conn, {deliveryId});
    std::optional<StoredDelivery> d;
    if (!rs.Eof()) {
        d = StoredDelivery{};
        d->type = field(rs, "MessageType").toInt();
        d->text = field(rs, "Text");
        d->dateTime = field(rs, "MsgDate") + QLatin1Char(' ') + field(rs, "MsgTime");
        d->recipient = field(rs, "Recipient");
        d->subject = field(rs, "Subject");
        d->timeToSend = field(rs, "DateToSend") + QLatin1Char(' ') + field(rs, "TimeToSend");
        // An unsent delivery's note (a mail the server may have taken without
        // confirming it) says more than "not sent yet".
        const QString note = field(rs, "MsgNote");
        // Only a MsgSent of exactly "1" counts as sent; anything else shows the stored MsgNote, or
        // the fixed text when that note is empty.
        d->sent = field(rs, "MsgSent") == QStringLiteral("1")
                      ? field(rs, "DateSent") + QLatin1Char(' ') + field(rs, "TimeSent")
                      : note.isEmpty() ? QStringLiteral("not sent yet") : note;
    }
    rs.Close();
    return d;
}
