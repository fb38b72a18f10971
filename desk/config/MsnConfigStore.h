// MsnConfigStore: creating, deleting and saving MSNs, each command in one transaction.
#pragma once

#include "desk/config/EditCheck.h"
#include "desk/config/MsnConfig.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

// The commands write the global log once their rows are committed, and
// leave ardena_user current (the global log's); nothing written, nothing
// logged.

// Only the table msn decides whether an MSN exists. Selects ardena_master.
bool MsnExists(db::Connection &connection, const QString &msn);

// Adds the msn row and a msn_data row that holds only the MSN (the other
// columns keep their defaults); a msn_data row the MSN still has is used
// instead, with its settings. Both or neither; once written, logs "created
// MSN <msn>". Gives the company name of the data row (empty for a new one);
// nothing, and nothing written, when the msn row exists by now (another
// desk created the MSN since it was looked up).
std::optional<QString> CreateMsn(db::Connection &connection, const QString &msn);

// Deletes the MSN's rows of msn, msn_button, msn_data and msn_address; all
// or none, then logs "deleted MSN <msn>". Stored messages, deliveries and
// logs stay.
void DeleteMsn(db::Connection &connection, const QString &msn);

// The MSNs that a save for the whole customer writes: every MSN whose
// stored CustomerID equals the one stored for msn, in the server's order.
// unassigned: that CustomerID is -1 (no customer).
struct CustomerGroup {
    bool unassigned = false;
    std::vector<QString> msns;
};
CustomerGroup LoadCustomerGroup(db::Connection &connection, const QString &msn);

// One MSN's settings as the window loaded them from the database, as it
// showed them right after loading (what a save of untouched editors would
// write) and as the editors hold them now.
struct MsnSettingsEdit {
    MsnSettings loaded;
    MsnSettings shown;
    MsnSettings edited;
    // The other MSNs of the shown one's customer as loaded with it: what a
    // save "for all MSNs by this Customer" compares each of them with.
    std::map<QString, MsnSettings> othersLoaded;
};

// The settings of every other MSN of msn's customer (none when msn has no
// customer), for MsnSettingsEdit::othersLoaded.
std::map<QString, MsnSettings> LoadOtherCustomerMsns(db::Connection &connection, const QString &msn);

struct MsnSaveResult {
    SaveResult result; // Changed: nothing written
    int saved = 0;     // MSNs found and saved; CustomerGone: nothing written
    bool wrote = false; // anything written: the user had changed something
    // What the next save compares with: the shown MSN's parts the save wrote
    // as it left them, the rest as loaded.
    MsnSettings stored;
    // The same for the other MSNs the save wrote.
    std::map<QString, MsnSettings> othersStored;
};

// Writes to every MSN of the list that has its msn_data row the parts of the
// settings the user changed (edited differs from shown), each part whole: a
// column of the row, the recipients of one message type (a list: its rows
// replaced in the list's order), the print flag, one button. Every other
// part keeps what is stored, also another desk's change. Before writing,
// unless overwrite is set, the parts the user changed are compared on every
// MSN of the list: shownMsn (the MSN the window shows) with loaded, each
// other with its othersLoaded entry (one not loaded then has nothing to
// compare with): when another desk changed one of them meanwhile, nothing is
// written and the result is Changed, naming the parts (those of another MSN
// with its number). The whole list is one transaction: a failure leaves
// every MSN as it was. When anything was written it logs the save with
// shownMsn: "altered MSN <msn>", or for a save "for all MSNs by this
// Customer" "altered MSN settings for customer '<customerName>'".
// CustomerGone when the customer chosen anew is no longer in the database:
// nothing is written, so no MSN points to a customer nobody can reach.
constexpr int CustomerGone = -1;
MsnSaveResult SaveMsnSettings(db::Connection &connection, const std::vector<QString> &msns,
    const MsnSettingsEdit &edit, const QString &shownMsn, const std::optional<QString> &customerName,
    bool overwrite = false);
