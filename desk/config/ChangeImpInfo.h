// ChangeImpInfo: the important information (msn_data.ImpInfo) of one client, read and written by its MSN.
#pragma once

#include <QString>

namespace db {
class Connection;
}

// ImpInfo holds at most this many characters.
constexpr int ImpInfoWidth = 2000;

// Both make ardena_client the current database first (saving leaves
// ardena_user current: the global log's).
// The stored text; empty when the MSN has no row.
QString LoadImpInfo(db::Connection &connection, const QString &msn);
// Stores the text in the MSN's row and logs "changed 'important infos'" with
// the MSN; false when the row is gone, and nothing is written or logged.
bool SaveImpInfo(db::Connection &connection, const QString &msn, const QString &impInfo);
