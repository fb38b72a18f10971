// HeaderFooter: the mail header and footer of the settings row, read and saved.
#pragma once

#include <QString>

namespace db {
class Connection;
}

struct MailHeaderFooter {
    QString header;
    QString footer;
};

// MailHeader and MailFooter of the first `settings` row; empty texts when
// the table has no row. Selects ardena_master.
MailHeaderFooter LoadHeaderFooter(db::Connection &connection);

// Writes both texts to the first `settings` row and logs "changed
// header/footer" at level 1. Without a row nothing is written or logged and
// the result is false: the table's one row is the set-up's to make.
bool SaveHeaderFooter(db::Connection &connection, const MailHeaderFooter &texts);
