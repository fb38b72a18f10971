// MsnConfigStore: creating, deleting and saving MSNs, each command in one transaction.
#pragma once

#include "desk/config/MsnConfig.h"

#include <QString>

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
// MSN <msn>". Gives the company name of the data row (empty for a new one).
QString CreateMsn(db::Connection &connection, const QString &msn);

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

// Writes the settings to every MSN of the list that has its msn_data row:
// that row, its recipients (all msn_address rows replaced: one per recipient
// of types 0 to 2 and one print row of type 3) and exactly twelve msn_button
// rows. An MSN without a data row gets nothing. The whole list is one
// transaction: a failure leaves every MSN as it was. Gives the number of MSNs
// written. When that is not 0 it logs the save with shownMsn, the MSN the
// window shows: "altered MSN <msn>", or for a save "for all MSNs by this
// Customer" "altered MSN settings for customer '<customerName>'".
// CustomerGone when the chosen customer is no longer in the database: nothing
// is written, so no MSN points to a customer nobody can reach.
constexpr int CustomerGone = -1;
int SaveMsnSettings(db::Connection &connection, const std::vector<QString> &msns, const MsnSettings &settings,
    const QString &shownMsn, const std::optional<QString> &customerName);
