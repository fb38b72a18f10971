// ChangeImpInfo: the important information (msn_data.ImpInfo) of one client, read and written by its MSN.
#pragma once

#include <QString>

#include <optional>

namespace db {
class Connection;
}

// ImpInfo holds at most this many characters.
constexpr int ImpInfoWidth = 2000;

// Both make ardena_client the current database first (saving leaves
// ardena_user current: the global log's).
// The stored text; empty when the MSN has no row.
QString LoadImpInfo(db::Connection &connection, const QString &msn);
enum class ImpInfoSave {
    Saved,
    Gone,    // the MSN's row was deleted meanwhile
    Changed, // the stored text is no longer the one loaded
};
// Stores the text in the MSN's row and logs "changed 'important infos'" with
// the MSN. With loaded given, only while the stored text is still that one
// (another desk may have changed it since): otherwise Changed. Gone and
// Changed write and log nothing.
ImpInfoSave SaveImpInfo(db::Connection &connection, const QString &msn, const QString &impInfo,
                        const std::optional<QString> &loaded = std::nullopt);
