// OtherSettings: the six on/off options and the TAPI server host of the settings row.
#pragma once

#include "desk/config/EditCheck.h"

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
// The first settings row; all off and no host when there is none. stored,
// when given, takes the row's columns as stored.
OtherSettings LoadOtherSettings(db::Connection &connection, RowTexts *stored = nullptr);
// Writes the options (as 0 or 1) and the host (as typed) that differ between
// shown and edited to the first row, asking first (Changed) when another desk
// changed one of them since loaded; then logs "changed 'other settings'".
// Gone when there is no row: nothing is written or logged.
SaveResult SaveOtherSettings(db::Connection &connection, const OtherSettings &shown, const OtherSettings &edited,
                             const RowTexts &loaded, bool overwrite = false);
