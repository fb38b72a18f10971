// MsnBlacklist: the msn_blacklist table as the blacklist dialog lists, adds and removes MSNs.
#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// Each function makes ardena_master the current database of the connection
// first; those that log leave ardena_user current (the global log's).

// The blacklisted MSNs in ascending order, duplicates included.
QStringList LoadBlacklist(db::Connection &connection);
// Stores the MSN as typed (blanks kept, duplicates allowed) and logs it; an
// empty MSN adds nothing and gives false.
bool AddToBlacklist(db::Connection &connection, const QString &msn);
// Deletes one row of the MSN and logs it; false when no row was left to delete.
bool RemoveFromBlacklist(db::Connection &connection, const QString &msn);

// Where a sorted list box puts the text: after its equals, case aside.
int SortedInsertIndex(const QStringList &entries, const QString &text);
