// OtherSettings: the six on/off options and the TAPI server host of the settings row.
#pragma once

#include <QString>

#include <array>

namespace db {
class Connection;
}

// The option columns in the dialog's order.
inline constexpr std::array<const char *, 6> OtherSettingsColumns = {
    "AskBeforeCancel",        "AskBeforeChange",        "TransparentIncomingWindow",
    "CloseWinAfterRingStops", "SubtitleCallAnsweredBy", "SubtitleBlacklistedMSN"};

struct OtherSettings {
    std::array<bool, OtherSettingsColumns.size()> options{}; // true: the column holds 1
    QString tapiServer;
};

// Both make ardena_master the current database first.
// The first settings row; all off and no host when there is none.
OtherSettings LoadOtherSettings(db::Connection &connection);
// Writes the options as 0 or 1 and the host as typed to the first row and
// logs "changed 'other settings'"; false when there is no row, and nothing
// is written or logged.
bool SaveOtherSettings(db::Connection &connection, const OtherSettings &settings);
