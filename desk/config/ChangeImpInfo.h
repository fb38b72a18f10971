// ChangeImpInfo: the important information (msn_data.ImpInfo) of one client, read and written by its MSN.
#pragma once

#include "desk/config/EditCheck.h"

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
// Stores the text in the MSN's row when it differs from shown (the text as
// the window showed it after loading) and logs "changed 'important infos'"
// with the MSN. Changed when another desk stored another text than loaded
// meanwhile and overwrite is not set; Gone when the row was deleted. Gone
// and Changed write and log nothing.
SaveResult SaveImpInfo(db::Connection &connection, const QString &msn, const QString &shown, const QString &impInfo,
                       const QString &loaded, bool overwrite = false);
