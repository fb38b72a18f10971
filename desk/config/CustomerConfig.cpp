// CustomerConfig: the customers table as the customer dialog lists, shows, adds, saves and deletes them.
#include "desk/config/CustomerConfig.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/Transaction.h"

#include <algorithm>

namespace {

// Every function in this file selects this database first, so after any of them ardena_client is
// the connection's current database.
const QString clientDatabase = QStringLiteral("ardena_client");

// The columns the dialog edits, in the order it writes them.
struct DetailColumn {
    // The column name as a Latin-1 literal; LoadCustomer and SaveCustomer build the field name
    // from it with QLatin1String.
    const char *name;
    // Pointer to the CustomerDetails field that holds this column, read and written through .* so
    // one table drives both loading and saving.
    QString CustomerDetails::*member;
};
// SaveCustomer pairs these entries with its question names by position, so "CustomerNr" is named
// "customer number"; a new column needs a name at the same index.
const DetailColumn detailColumns[] = {
    {"DisplayName", &CustomerDetails::displayName}, {"CustomerNr", &CustomerDetails::customerNr},
    {"Address", &CustomerDetails::address},         {"Tel", &CustomerDetails::tel},
    {"EMail", &CustomerDetails::eMail},             {"Notes", &CustomerDetails::notes},
};

} // namespace

std::vector<CustomerListEntry> LoadCustomerList(db::Connection &connection)
{
    connection.SelectDB(clientDatabase);
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM `customers` ORDER BY DisplayName"), connection);
    std::vector<CustomerListEntry> list;
    // The loop stops at the end of the rows or at MaxListedCustomers entries: with 1500 customers
    // only the first 1000 by DisplayName are returned.
    for (; !rs.Eof() && int(list.size()) < MaxListedCustomers; rs.MoveNext())
        list.push_back({rs.Fields(QStringLiteral("ID")).Value().toInt(), rs.Fields(QStringLiteral("DisplayName")).Value()});
    return list;
}

std::optional<CustomerDetails> LoadCustomer(db::Connection &connection, int id, RowTexts *stored)
{
    connection.SelectDB(clientDatabase);
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM `customers` WHERE ID=?"), connection, {id});
    // stored is filled before the Eof check, so for a row that is gone it receives an empty
    // RowTexts.
    if (stored)
        *stored = RowTextsOf(rs);
    if (rs.Eof())
        return std::nullopt;
    CustomerDetails details;
    for (const DetailColumn &column : detailColumns)
        details.*column.member = rs.Fields(QLatin1String(column.name)).Value();
    return details;
}

// With id NoCustomerID (-1) this finds the MSNs that DeleteCustomer handed over, since it stores
// -1 in their CustomerID.
QStringList LoadCustomerMSNs(db::Connection &connection, int id)
{
    connection.SelectDB(clientDatabase);
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM `msn_data` WHERE CustomerID=?"), connection, {id});
    QStringList entries;
    for (; !rs.Eof(); rs.MoveNext())
        entries << rs.Fields(QStringLiteral("CompanyName")).Value() + QStringLiteral(" [")
                       + rs.Fields(QStringLiteral("MSN")).Value() + QStringLiteral("]");
    // The list is sorted as a list box sorts: alphabetically, case aside.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return entries;
}

int AddCustomer(db::Connection &connection, const QString &name)
{
    connection.SelectDB(clientDatabase);
    connection.Execute(QStringLiteral("INSERT INTO `customers` (DisplayName) VALUES (?)"), {name});
    // InsertId is read straight after the insert on the same connection, so it is the ID given to
    // this customer.
    return int(connection.InsertId());
}

SaveResult SaveCustomer(db::Connection &connection, int id, const CustomerDetails &shown,
                        const CustomerDetails &edited, const RowTexts &loaded, bool overwrite)
{
    // Question names for the columns, matched by index with detailColumns; ColumnEdits reads them
    // with value(i), so a missing name would come out empty.
    static const QStringList names{QStringLiteral("name"),      QStringLiteral("customer number"),
                                   QStringLiteral("address"),   QStringLiteral("telephone"),
                                   QStringLiteral("e-mail"),    QStringLiteral("notes")};
    QStringList columns, shownValues, editedValues;
    for (const DetailColumn &column : detailColumns) {
        columns << QLatin1String(column.name);
        shownValues << shown.*column.member;
        editedValues << edited.*column.member;
    }
    // SaveColumnEdits addresses `customers` without a database name, so ardena_client must be
    // current before it runs.
    connection.SelectDB(clientDatabase);
    return SaveColumnEdits(connection, {QStringLiteral("customers"), QStringLiteral("ID=?"), {id}},
                           ColumnEdits(columns, names, shownValues, editedValues, loaded), overwrite);
}

void DeleteCustomer(db::Connection &connection, int id)
{
    connection.SelectDB(clientDatabase);
    // Both tables are InnoDB: the customer never goes without its MSNs being freed.
    db::Transaction transaction(connection);
    // Both statements run inside one transaction and are committed together only after the second
    // one has run.
    connection.Execute(QStringLiteral("DELETE FROM `customers` WHERE ID=?"), {id});
    connection.Execute(QStringLiteral("UPDATE `msn_data` SET CustomerID=? WHERE CustomerID=?"), {NoCustomerID, id});
    transaction.Commit();
}

bool CustomerEditable(const std::vector<int> &customerIDs, int selectedIndex)
{
    return selectedIndex >= 0 && selectedIndex < int(customerIDs.size()) && customerIDs[selectedIndex] != NoCustomerID;
}
