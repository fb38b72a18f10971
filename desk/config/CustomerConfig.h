// CustomerConfig: the customers table as the customer dialog lists, shows, adds, saves and deletes them.
#pragma once

#include "desk/config/EditCheck.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace db {
class Connection;
}

// The customer of every MSN that has none ("<none>", never edited or deleted).
constexpr int NoCustomerID = -1;
// The most customers the list is loaded with.
constexpr int MaxListedCustomers = 1000;

struct CustomerListEntry {
    int id = 0;
    QString displayName;
};

struct CustomerDetails {
    QString displayName;
    QString customerNr;
    QString address;
    QString tel;
    QString eMail;
    QString notes;
};

// Each function makes ardena_client the current database of the connection.

// The customers in name order, at most MaxListedCustomers.
std::vector<CustomerListEntry> LoadCustomerList(db::Connection &connection);
// The six columns of the customer, or nothing when its row is gone. stored,
// when given, takes the row's columns as stored.
std::optional<CustomerDetails> LoadCustomer(db::Connection &connection, int id, RowTexts *stored = nullptr);
// "CompanyName [MSN]" of every MSN of the customer, sorted as the list shows
// them (NoCustomerID: the MSNs that belong to no customer).
QStringList LoadCustomerMSNs(db::Connection &connection, int id);
// Adds a customer of that name, every other column at its default; gives its ID.
int AddCustomer(db::Connection &connection, const QString &name);
// Writes the columns that differ between shown (the boxes right after
// loading) and edited, asking first (Changed) when another desk changed one
// of them since loaded; Gone when the row is gone. Gone and Changed write
// nothing.
SaveResult SaveCustomer(db::Connection &connection, int id, const CustomerDetails &shown,
                        const CustomerDetails &edited, const RowTexts &loaded, bool overwrite = false);
// Deletes the customer and hands its MSNs to "<none>", as one transaction.
void DeleteCustomer(db::Connection &connection, int id);

// Whether the details may be edited: a customer is selected and it is not "<none>".
bool CustomerEditable(const std::vector<int> &customerIDs, int selectedIndex);
