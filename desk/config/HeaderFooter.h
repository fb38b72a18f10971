// HeaderFooter: the mail header and footer of the settings row, read and saved.
#pragma once

#include "desk/config/EditCheck.h"

#include <QString>

namespace db {
class Connection;
}

struct MailHeaderFooter {
    QString header;
    QString footer;
};

// MailHeader and MailFooter of the first `settings` row; empty texts when
// the table has no row. stored, when given, takes the row's columns as
// stored. Selects ardena_master.
MailHeaderFooter LoadHeaderFooter(db::Connection &connection, RowTexts *stored = nullptr);

// Writes the texts that differ between shown (the boxes right after
// loading) and edited to the first `settings` row, asking first (Changed)
// when another desk changed one of them since loaded, and logs "changed
// header/footer" at level 1. Gone without a row: nothing is written or
// logged, the table's one row is the set-up's to make.
SaveResult SaveHeaderFooter(db::Connection &connection, const MailHeaderFooter &shown, const MailHeaderFooter &edited,
                            const RowTexts &loaded, bool overwrite = false);
