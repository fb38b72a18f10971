// MsnConfigStore: creating, deleting and saving MSNs, each command in one transaction.
#include "desk/config/MsnConfigStore.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/Transaction.h"
#include "desk/core/GlobalLog.h"

#include <algorithm>

namespace {

// A column of msn_data as the window edits it; no value: nothing chosen,
// which never writes.
struct ColumnPart {
    // Goes into updateData's update statement as "column=?", so it must name a real column of
    // msn_data.
    const char *column;
    // Each part of checkParts is named by this text followed by the suffix.
    const char *name; // as the question names it
    // The same extractor reads loaded, shown, edited and stored settings, so all four reach the
    // check and the update in one text form.
    std::optional<QString> (*value)(const MsnSettings &);
};

// An unset number stays unset instead of becoming "0", so updateData skips a customer or language
// nobody chose; 7 gives "7".
std::optional<QString> number(const std::optional<int> &n)
{
    return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
}

// This order fixes the order of the assignments in the update statement and of the column parts
// checkParts offers. Text columns pass their optional as it is, and the four numeric ones go
// through number.
const ColumnPart columnParts[] = {
    {"CompanyName", "company name", [](const MsnSettings &s) -> std::optional<QString> { return s.companyName; }},
    {"GreetingMsg", "greeting message", [](const MsnSettings &s) -> std::optional<QString> { return s.greetingMsg; }},
    {"ImpInfo", "important infos", [](const MsnSettings &s) -> std::optional<QString> { return s.impInfo; }},
    {"Info", "information", [](const MsnSettings &s) -> std::optional<QString> { return s.info; }},
    {"CustomerID", "customer", [](const MsnSettings &s) { return number(s.customerId); }},
    {"StdLanguage", "default language", [](const MsnSettings &s) { return number(s.stdLanguage); }},
    {"StdYouveBeen", "default \"You've been\"", [](const MsnSettings &s) { return number(s.stdYouveBeen); }},
    {"StdTheCaller", "default \"The caller\"", [](const MsnSettings &s) { return number(s.stdTheCaller); }},
    {"StdCallerInfos", "more information",
        [](const MsnSettings &s) -> std::optional<QString> { return s.stdCallerInfos; }},
};

// Indexed by message type 0 to 2, the same index as recipients[] and MessageType in msn_address;
// type 3 is the print flag, which replaceRecipients writes separately.
const char *const recipientNames[MsnRecipientTypes] = {"E-Mail recipients", "SMS recipients", "Fax recipients"};

// The question counts buttons from 1, while the arrays and ButtonNr count from 0, so index 0 reads
// "button 1".
QString buttonName(int nr) { return QStringLiteral("button ") + QString::number(nr + 1); }

// Every part the user changed, checked against what another desk stored;
// suffix follows each part's name.
void checkParts(EditCheck &check, const MsnSettingsEdit &e, const MsnSettings &now, const QString &suffix = QString())
{
    // Parts are offered in a fixed order: columns, recipient lists by type, the print flag, then
    // buttons. The suffix, such as " of MSN 42", keeps parts of different MSNs in one check apart.
    for (const ColumnPart &c : columnParts)
        check.write(QLatin1String(c.name) + suffix, c.value(e.shown), c.value(e.edited), c.value(e.loaded),
            c.value(now));
    for (int t = 0; t < MsnRecipientTypes; ++t)
        check.write(QLatin1String(recipientNames[t]) + suffix, e.shown.recipients[t], e.edited.recipients[t],
            e.loaded.recipients[t], now.recipients[t]);
    check.write(QStringLiteral("print by default") + suffix, e.shown.printByDefault, e.edited.printByDefault,
        e.loaded.printByDefault, now.printByDefault);
    for (int b = 0; b < MsnButtonCount; ++b)
        check.write(buttonName(b) + suffix, e.shown.buttons[b], e.edited.buttons[b], e.loaded.buttons[b],
            now.buttons[b]);
}

// Assigns only columns whose edited value is set and differs from shown, so another desk's change
// to any other column of the row survives. It returns false without running a statement when no
// column qualifies.
bool updateData(db::Connection &connection, const QString &msn, const MsnSettingsEdit &e)
{
    QStringList assignments;
    db::Params params;
    for (const ColumnPart &c : columnParts) {
        const std::optional<QString> edited = c.value(e.edited);
        // An unset edited value never writes, even where shown held one.
        if (!edited || edited == c.value(e.shown))
            continue;
        assignments << QLatin1String(c.column) + QStringLiteral("=?");
        params.emplace_back(*edited);
    }
    if (assignments.isEmpty())
        return false;
    // The MSN binds the where clause, so it must come after every assignment value.
    params.emplace_back(msn);
    connection.Execute(
        QStringLiteral("update `msn_data` set ") + assignments.join(QStringLiteral(", ")) + QStringLiteral(" where MSN=?"),
        params);
    return true;
}

// Each changed message type is replaced whole by deleting its rows and inserting the edited list;
// an emptied list leaves no rows of that type. The print flag is its own row, MessageType 3,
// holding only Selected. It is replaced the same way. Returns whether any statement ran.
bool replaceRecipients(db::Connection &connection, const QString &msn, const MsnSettingsEdit &e)
{
    const QString remove = QStringLiteral("delete from `msn_address` where MSN=? and MessageType=?");
    bool wrote = false;
    for (int type = 0; type < MsnRecipientTypes; ++type) {
        if (e.edited.recipients[type] == e.shown.recipients[type])
            continue;
        wrote = true;
        // Deleting first keeps one type from holding both its old and its new rows.
        connection.Execute(remove, {msn, type});
        // Inserted in list order: the list shows them in the order the server returns them.
        for (const MsnRecipient &r : e.edited.recipients[type])
            connection.Execute(QStringLiteral("insert into `msn_address` (MSN, MessageType, Address, Name, Selected) "
                                              "values (?, ?, ?, ?, ?)"),
                {msn, type, r.address, r.name, r.selected ? 1 : 0});
    }
    // An unchanged flag returns here, leaving the stored print row as it is.
    if (e.edited.printByDefault == e.shown.printByDefault)
        return wrote;
    connection.Execute(remove, {msn, 3});
    connection.Execute(QStringLiteral("insert into `msn_address` (MSN, MessageType, Selected) values (?, 3, ?)"),
        {msn, e.edited.printByDefault ? 1 : 0});
    return true;
}

// A changed button is replaced by deleting its ButtonNr row and inserting the edited one;
// unchanged buttons keep their stored rows, even another desk's. Returns whether any button was
// written.
bool replaceButtons(db::Connection &connection, const QString &msn, const MsnSettingsEdit &e)
{
    bool wrote = false;
    for (int nr = 0; nr < MsnButtonCount; ++nr) {
        const MsnButton &b = e.edited.buttons[nr];
        if (b == e.shown.buttons[nr])
            continue;
        wrote = true;
        connection.Execute(QStringLiteral("delete from `msn_button` where MSN=? and ButtonNr=?"), {msn, nr});
        connection.Execute(QStringLiteral("insert into `msn_button` (MSN, ButtonNr, ButtonCaption, ButtonAction, "
                                          "ButtonLink, ButtonParameters, ButtonDirectory) values (?, ?, ?, ?, ?, ?, ?)"),
            {msn, nr, b.caption, b.action, b.link, b.parameters, b.directory});
    }
    return wrote;
}

// What the next save compares with: the parts the user changed as stored
// now, the rest as loaded, so that another desk's change the window does not
// show still brings the question when the user changes that part later.
MsnSettings comparedNext(const MsnSettingsEdit &e, const MsnSettings &now)
{
    // Starts from loaded and takes the value from now only where edited differs from shown. For
    // example, a changed greeting takes the stored text, while an untouched company name keeps the
    // loaded one.
    MsnSettings next = e.loaded;
    auto take = [](auto &to, const auto &from, const auto &edited, const auto &shown) {
        if (edited != shown)
            to = from;
    };
    // Each braced list must hold member pointers of one type, so the members are grouped by type
    // across these loops.
    for (auto member : {&MsnSettings::companyName, &MsnSettings::greetingMsg, &MsnSettings::impInfo,
             &MsnSettings::info, &MsnSettings::stdCallerInfos})
        take(next.*member, now.*member, e.edited.*member, e.shown.*member);
    for (auto member : {&MsnSettings::customerId, &MsnSettings::stdLanguage})
        take(next.*member, now.*member, e.edited.*member, e.shown.*member);
    for (auto member : {&MsnSettings::stdYouveBeen, &MsnSettings::stdTheCaller})
        take(next.*member, now.*member, e.edited.*member, e.shown.*member);
    take(next.printByDefault, now.printByDefault, e.edited.printByDefault, e.shown.printByDefault);
    for (int t = 0; t < MsnRecipientTypes; ++t)
        take(next.recipients[t], now.recipients[t], e.edited.recipients[t], e.shown.recipients[t]);
    for (int b = 0; b < MsnButtonCount; ++b)
        take(next.buttons[b], now.buttons[b], e.edited.buttons[b], e.shown.buttons[b]);
    return next;
}

// Locks the MSN's data row until the commit, so that a desk deleting or
// saving the MSN meanwhile waits; false when it has none.
bool lockMsn(db::Connection &connection, const QString &msn)
{
    // The row lock lasts until the caller's transaction ends. An MSN without a data row gets no
    // lock, and its caller skips it.
    db::Recordset rs;
    rs.Open(QStringLiteral("select ID from `msn_data` where MSN=? for update"), connection, {msn});
    return !rs.Eof();
}

} // namespace

bool MsnExists(db::Connection &connection, const QString &msn)
{
    connection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `msn` where MSN=?"), connection, {msn});
    // Existence is read from the first row's MSN field being non-empty.
    return !rs.Fields(QStringLiteral("MSN")).Value().isEmpty();
}

std::optional<QString> CreateMsn(db::Connection &connection, const QString &msn)
{
    // A return before Commit, as on an existing MSN, leaves nothing committed.
    db::Transaction transaction(connection);
    connection.SelectDB(QStringLiteral("ardena_master"));
    // Never a second row for one MSN: the selector would show it twice.
    if (connection.Execute(QStringLiteral("insert into `msn` (MSN) select ? from dual where not exists "
                                          "(select * from `msn` where MSN=?)"),
            {msn, msn})
        == 0)
        return std::nullopt;
    // The data row is ensured only after the msn row was really inserted; a zero count from the
    // conditional insert returned above.
    connection.SelectDB(QStringLiteral("ardena_client"));
    // A data row left from an earlier life of the MSN is used again: a second
    // one would list the client twice everywhere.
    connection.Execute(QStringLiteral("insert into `msn_data` (MSN) select ? from dual where not exists "
                                      "(select * from `msn_data` where MSN=?)"),
        {msn, msn});
    db::Recordset rs;
    // The lowest ID wins when several data rows exist. A freshly inserted row gives the column's
    // default.
    rs.Open(QStringLiteral("select CompanyName from `msn_data` where MSN=? order by ID limit 1"), connection, {msn});
    const QString companyName = rs.Fields(QStringLiteral("CompanyName")).Value();
    rs.Close();
    transaction.Commit();
    // Logging after Commit means the entry appears only for committed rows.
    WriteGlobalLog(QStringLiteral("created MSN ") + msn, LogNotice, msn, QString());
    return companyName;
}

void DeleteMsn(db::Connection &connection, const QString &msn)
{
    db::Transaction transaction(connection);
    connection.SelectDB(QStringLiteral("ardena_master"));
    connection.Execute(QStringLiteral("delete from `msn` where MSN=?"), {msn});
    connection.SelectDB(QStringLiteral("ardena_client"));
    // The table names are fixed literals put in with %1; the MSN itself stays a bound parameter.
    for (const char *table : {"msn_button", "msn_data", "msn_address"})
        connection.Execute(QStringLiteral("delete from `%1` where MSN=?").arg(QLatin1String(table)), {msn});
    transaction.Commit();
    WriteGlobalLog(QStringLiteral("deleted MSN ") + msn, LogNotice, msn, QString());
}

CustomerGroup LoadCustomerGroup(db::Connection &connection, const QString &msn)
{
    connection.SelectDB(QStringLiteral("ardena_client"));
    db::Recordset rs;
    // Data written by older versions may hold two rows of one MSN: the
    // first one's customer counts.
    rs.Open(QStringLiteral("SELECT * FROM `msn_data` where `CustomerID`=(SELECT `CustomerID` FROM `msn_data` WHERE "
                           "`MSN`=? LIMIT 1)"),
        connection, {msn});
    CustomerGroup group;
    // Every returned row shares one CustomerID, so the first row's value settles unassigned. If
    // msn has no data row, the subquery yields NULL, nothing matches, and msns stays empty.
    group.unassigned = rs.Fields(QStringLiteral("CustomerID")).Value() == u"-1";
    for (; !rs.Eof(); rs.MoveNext())
        group.msns.push_back(rs.Fields(QStringLiteral("MSN")).Value());
    return group;
}

std::map<QString, MsnSettings> LoadOtherCustomerMsns(db::Connection &connection, const QString &msn)
{
    std::map<QString, MsnSettings> others;
    const CustomerGroup group = LoadCustomerGroup(connection, msn);
    if (group.unassigned)
        return others; // a save for the customer writes this MSN alone
    // msn itself is left out because its comparison base is MsnSettingsEdit::loaded.
    for (const QString &other : group.msns)
        if (other != msn)
            others.emplace(other, LoadMsnSettings(connection, other));
    return others;
}

namespace {

// The edit as it applies to msn: compared with what was loaded of that MSN.
std::optional<MsnSettingsEdit> editOf(const MsnSettingsEdit &edit, const QString &msn, const QString &shownMsn)
{
    // shown and edited are the same for every MSN, so each gets the same changes; only the
    // comparison base differs. An MSN missing from othersLoaded yields nothing: it is neither
    // checked nor given othersStored, yet the write pass still writes it.
    if (msn == shownMsn)
        return MsnSettingsEdit{edit.loaded, edit.shown, edit.edited, {}};
    const auto loaded = edit.othersLoaded.find(msn);
    if (loaded == edit.othersLoaded.end())
        return std::nullopt;
    return MsnSettingsEdit{loaded->second, edit.shown, edit.edited, {}};
}

} // namespace

MsnSaveResult SaveMsnSettings(db::Connection &connection, const std::vector<QString> &msns,
    const MsnSettingsEdit &edit, const QString &shownMsn, const std::optional<QString> &customerName, bool overwrite)
{
    MsnSaveResult out;
    db::Transaction transaction(connection);
    connection.SelectDB(QStringLiteral("ardena_client"));
    // Decides whether out.stored is filled; a list without shownMsn leaves it default.
    const bool showsSaved = std::find(msns.begin(), msns.end(), shownMsn) != msns.end();
    // Every MSN the save would write, each locked to the commit.
    EditCheck check(overwrite);
    // The first pass only checks. Every MSN with a base and a data row is locked and compared with
    // what is stored now, so nothing is written unless all of them pass.
    for (const QString &msn : msns) {
        const std::optional<MsnSettingsEdit> e = editOf(edit, msn, shownMsn);
        if (e && lockMsn(connection, msn))
            checkParts(check, *e, LoadMsnSettings(connection, msn),
                msn == shownMsn ? QString() : QStringLiteral(" of MSN ") + msn);
    }
    // Returning here writes nothing, and the transaction is never committed.
    if (check.meetsOtherChange()) {
        out.result = check.changed();
        return out;
    }
    // Only a newly chosen customer is looked up. Because this comes after the change check,
    // Changed wins over CustomerGone.
    if (edit.edited.customerId && edit.edited.customerId != edit.shown.customerId) {
        // Held to the commit, so that a desk deleting the customer waits.
        db::Recordset rs;
        rs.Open(QStringLiteral("select ID from `customers` where ID=? lock in share mode"), connection,
            {*edit.edited.customerId});
        if (rs.Eof()) {
            out.saved = CustomerGone;
            return out;
        }
    }
    // The second pass locks MSNs the first pass had no base for. It skips any MSN without a data
    // row, and such an MSN does not count in saved.
    for (const QString &msn : msns) {
        if (!lockMsn(connection, msn))
            continue;
        // Separate variables make all three writers run; an || chain would skip later ones once
        // one returned true.
        const bool data = updateData(connection, msn, edit);
        const bool recipients = replaceRecipients(connection, msn, edit);
        const bool buttons = replaceButtons(connection, msn, edit);
        out.wrote = out.wrote || data || recipients || buttons;
        // An MSN counts once it has a data row, even when nothing in it changed.
        ++out.saved;
        // Read back after the writes inside the transaction, so comparedNext sees this save's
        // values for the parts it wrote.
        if (const std::optional<MsnSettingsEdit> e = editOf(edit, msn, shownMsn); e && msn != shownMsn)
            out.othersStored.emplace(msn, comparedNext(*e, LoadMsnSettings(connection, msn)));
    }
    if (showsSaved)
        out.stored = comparedNext(edit, LoadMsnSettings(connection, shownMsn));
    transaction.Commit();
    // A save that changed nothing is not logged, though saved may be above zero.
    if (out.wrote)
        WriteGlobalLog(customerName ? QStringLiteral("altered MSN settings for customer '") + *customerName
                                        + QLatin1Char('\'')
                                    : QStringLiteral("altered MSN ") + shownMsn,
            LogNotice, shownMsn, QString());
    return out;
}
