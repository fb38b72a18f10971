// Stored notes and deliveries for the journal tests.
#pragma once

#include "common/db/Connection.h"
#include "tests/support/TestDatabase.h"

#include <QString>

namespace journal {

// Runs one statement on a root connection of its own, opened and closed within the call.
inline void root(const QString &statement, const db::Params &params = {})
{
    db::Connection c;
    test::TestDatabase::connectRoot(c);
    c.Execute(statement, params);
}

// A note of the MSN stored at date and time; gives its ID.
inline int note(const QString &msn, const QString &date, const QString &callerNr = QStringLiteral("0307654321"),
                const QString &time = QStringLiteral("09:15:00"))
{
    // Each helper opens its own root connection so that InsertId reads the ID of this insert and
    // no other.
    db::Connection c;
    test::TestDatabase::connectRoot(c);
    // Only MSN, date, time and caller number vary. Company, caller person, caller infos and the
    // other texts are the same for every note, which is what the journal tests compare against.
    c.Execute(QStringLiteral("insert into ardena_user.msg_content (MSN, CompName, ContentDate, ContentTime, CallerNr, "
                             "CallerComp, CallerPerson, CallerCity, LangID, YouveBeen, TheCaller, EmailOrTel, CallerInfos) "
                             "values (?, 'Baker & Sons Plumbing', ?, ?, ?, 'Lee Consulting', 'Ann Lee', 'Berlin', 1, "
                             "'asked to call back', 'urgent', 'ann@lee.example', 'About the boiler')"),
              {msn, date, time, callerNr});
    // The server's last insert ID on this connection, narrowed to int.
    return int(c.InsertId());
}

// A delivery of the note; gives its ID.
inline int delivery(int noteId, int type, const QString &displayName, int sent = 1)
{
    db::Connection c;
    test::TestDatabase::connectRoot(c);
    // Every delivery has the same MSN, recipient address and send date and time. Only the note it
    // belongs to, its type, display name and sent flag vary.
    c.Execute(QStringLiteral("insert into ardena_client.msg_outbox (MsgContentID, MSN, CompName, MsgDate, MsgTime, "
                             "LangID, MessageType, Recipient, RecipientDisplayName, Subject, Text, DateSent, TimeSent, "
                             "MsgSent) values (?, '0301234501', 'Baker & Sons Plumbing', '2024-05-02', '09:16:00', 1, "
                             "?, 'office@bakerandsons.example.org', ?, 'Call for Baker', 'Dear Office', '2024-05-02', "
                             "'09:16:05', ?)"),
              {noteId, type, displayName, sent});
    return int(c.InsertId());
}

} // namespace journal
