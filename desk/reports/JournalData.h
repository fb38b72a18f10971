// JournalData: what the journal reads: the client list, notes and deliveries of a month, one note, one delivery.
#pragma once

#include "desk/reports/ReportMonth.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace db {
class Connection;
class Recordset;
} // namespace db

// Entry i: the CompanyName of row i of msn_data in name order, with the
// client list's MSN i in brackets ("" when the desk's list is shorter).
QStringList JournalClientEntries(db::Connection &conn, db::Recordset &rs, const std::vector<QString> &clientMSN);

// A tree node: key "C<id>" for a note, "O<id>" for a delivery.
struct JournalNode {
    QString key;
    QString text;
};

// The notes of the MSN stored in the month, in the server's order.
std::vector<JournalNode> JournalNotes(db::Connection &conn, db::Recordset &rs, const QString &msn,
                                      const MonthBounds &month);
// The deliveries made from one note, in the server's order.
std::vector<JournalNode> JournalDeliveries(db::Connection &conn, db::Recordset &rs, const QString &noteId);

// "E-Mail", "SMS", "Fax", "Print" for 0..3; "" for any other value.
QString MessageTypeName(int type);

// The node's row ID, the key without its first character.
QString NodeId(const QString &key);

struct StoredNote {
    QString msn;
    QString callerNr;
    QString callerComp;
    QString callerPerson;
    QString callerCity;
    QString youveBeen;
    QString theCaller;
    QString emailOrTel;
    QString callerInfos;
};
std::optional<StoredNote> LoadStoredNote(db::Connection &conn, db::Recordset &rs, const QString &noteId);

// What the message view shows of one delivery on tab `type`.
struct StoredDelivery {
    int type = 0;
    QString text;
    QString dateTime;   // MsgDate MsgTime
    QString recipient;
    QString subject;
    QString timeToSend; // DateToSend TimeToSend
    QString sent;       // DateSent TimeSent; for an unsent one its MsgNote, or "not sent yet"
};
std::optional<StoredDelivery> LoadStoredDelivery(db::Connection &conn, db::Recordset &rs, const QString &deliveryId);
