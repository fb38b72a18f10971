// SchemaUpgrade: the steps that bring the three databases up to the layout this desk needs.
#include "desk/core/SchemaUpgrade.h"

#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "desk/core/GlobalLog.h"
#include "desk/core/modDeklaration.h"

#include <QRegularExpression>

// Takes an optional sign and the digits at the start of the text, after any spaces, and ignores
// the rest. For example " 2231abc" gives 2231 and "x12" gives 0.
int SchemaUpgrade::VersionNumber(const QString &versionText) {
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = leading.match(versionText);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    // toInt fails only when the digits overflow an int. An overflowing positive number counts as
    // LatestVersion, so no step reruns; a negative one counts as 0.
    return ok ? n : (m.captured(1).startsWith('-') ? 0 : LatestVersion);
}

namespace {

// An ALTER copies the whole table: it may keep the server busy for long.
void exec(const QString &sql) {
    // Raises the statement time limit for this one statement. The guard restores the limit when it
    // leaves scope, also when Execute throws.
    db::ScopedStatementLimit longer(dbConnection, db::Connection::LongStatementLimitMs);
    dbConnection.Execute(sql);
}

// Switches the default database of the shared connection, so that the unqualified table names in
// the statements that follow resolve there.
void selectDb(const QString &name) { dbConnection.SelectDB(name); }

// The schema as the server has it now: a step that failed halfway may
// already have made some of its changes.
bool anyRow(const QString &sql, const db::Params &params) {
    // The query must name its count column n. Any count above zero gives true.
    db::Recordset rs;
    rs.Open(sql, dbConnection, params);
    return rs.Fields(QStringLiteral("n")).Value().toInt() > 0;
}

// Checked in information_schema rather than by trying the table, so a rerun can see what an
// earlier failed run already created.
bool hasTable(const QString &database, const QString &table) {
    return anyRow(QStringLiteral("select count(*) as n from information_schema.TABLES "
                                    "where TABLE_SCHEMA=? and TABLE_NAME=?"),
                     {database, table});
}

// Same lookup as hasTable, one level down: true when the named column exists in that table.
bool hasColumn(const QString &database, const QString &table, const QString &column) {
    return anyRow(QStringLiteral("select count(*) as n from information_schema.COLUMNS "
                                    "where TABLE_SCHEMA=? and TABLE_NAME=? and COLUMN_NAME=?"),
                     {database, table, column});
}

// The recordset goes back to closed whatever happens in between.
struct ClosedAfter {
    // Held by reference. The destructor closes the shared recordset when the scope ends, also
    // during a db::Error.
    db::Recordset &rs;
    ~ClosedAfter() { rs.Close(); }
};

} // namespace

// An empty text means the database was never converted. Otherwise the leading number is compared:
// "2231" needs the upgrade, "2241" does not, and text without a number counts as 0 and so needs it
// too.
bool SchemaUpgrade::NeedsUpgrade(const QString &versionText) {
    return versionText.isEmpty() || VersionNumber(versionText) < LatestVersion;
}

// Leaves ardena_master selected. The closer is declared before Open, so the recordset closes after
// the value is copied into the return value, and also when Open or Fields throws.
QString SchemaUpgrade::ReadVersion() {
    dbConnection.SelectDB(QStringLiteral("ardena_master"));
    ClosedAfter closed{dbRecordset};
    dbRecordset.Open(QStringLiteral("select * from `settings`"), dbConnection);
    return dbRecordset.Fields(QStringLiteral("DBVersion")).Value();
}

// Stamps the step as done on the first settings row. current_ changes only after the server has
// accepted the update, so RunSteps never skips a step whose number was not written.
void SchemaUpgrade::writeVersion(int step, const QString &extraColumn, const QString &extraValue) {
    const QString version = QString::number(step);
    {
        // Scoped so that the recordset is closed before the log line is written.
        ClosedAfter closed{dbRecordset};
        dbConnection.SelectDB(QStringLiteral("ardena_master"));
        dbRecordset.Open(QStringLiteral("select * from `settings`"), dbConnection);
        // The extra column goes out in the same Update as DBVersion. For example, step2218 writes
        // MailCharSet "ISO-8859-1" together with 2218, so the value is set exactly when the
        // version is.
        if (!extraColumn.isEmpty()) dbRecordset.Fields(extraColumn).SetValue(extraValue);
        dbRecordset.Fields(QStringLiteral("DBVersion")).SetValue(version);
        dbRecordset.Update();
    }
    // If Update throws, this line is not reached and current_ keeps the last step that was
    // written.
    current_ = version;
    WriteGlobalLog(QStringLiteral("Updated DB to ") + version, LogNotice, QString(), QString());
}

void SchemaUpgrade::GrantMasterRights() {
    // Set before any grant, so RunningStep reports 2212 if one of the three statements is refused.
    running_ = 2212;
    // The backslash keeps '_' from matching any character in the grant's database pattern.
    for (const char *database : {"ardena\\_master", "ardena\\_user", "ardena\\_client"})
        exec(QStringLiteral("GRANT CREATE,DROP,ALTER ON `%1`.* TO 'ardena_master'@'%' WITH GRANT OPTION;")
                 .arg(QLatin1String(database)));
}

// The column type changes before the number is written. A refused ALTER leaves DBVersion as it
// was, so the conversion runs again next time.
void SchemaUpgrade::ConvertVersionColumn() {
    running_ = 2212;
    selectDb(QStringLiteral("ardena_master"));
    exec(QStringLiteral("ALTER TABLE `settings` MODIFY COLUMN `DBVersion` integer(10) NOT NULL DEFAULT 0;"));
    writeVersion(2212);
}

// current_ is read again before every step, and each step's writeVersion raises it. For example,
// "2221" runs 2231, 2240 and 2241, while "2241" runs none.
QString SchemaUpgrade::RunSteps(QString versionText) {
    current_ = versionText;
    struct Step {
        int number;
        void (SchemaUpgrade::*run)();
    };
    // Kept in ascending order because later steps use earlier steps' tables: 2241 inserts into
    // customers, which 2240 creates.
    static const Step steps[] = {{2218, &SchemaUpgrade::step2218},
                                 {2221, &SchemaUpgrade::step2221},
                                 {2231, &SchemaUpgrade::step2231},
                                 {2240, &SchemaUpgrade::step2240},
                                 {2241, &SchemaUpgrade::step2241}};
    for (const Step &s : steps)
        if (VersionNumber(current_) < s.number) {
            // Set before the step runs, so a step that throws is the one RunningStep reports.
            running_ = s.number;
            (this->*s.run)();
        }
    return current_;
}

void SchemaUpgrade::step2218() {
    selectDb(QStringLiteral("ardena_master"));
    // The column is added only when it is missing. A rerun after the ALTER succeeded but the
    // version write failed then does not fail on a duplicate column.
    if (!hasColumn(QStringLiteral("ardena_master"), QStringLiteral("settings"), QStringLiteral("MailCharSet")))
        exec(QStringLiteral("ALTER TABLE `settings` ADD COLUMN `MailCharSet` varchar(50) NOT NULL DEFAULT '' AFTER `MailSenderName`;"));
    writeVersion(2218, QStringLiteral("MailCharSet"), QStringLiteral("ISO-8859-1"));
}

void SchemaUpgrade::step2221() {
    selectDb(QStringLiteral("ardena_user"));
    // msg_content lives in ardena_user, and msg_outbox below lives in ardena_client.
    if (!hasTable(QStringLiteral("ardena_user"), QStringLiteral("msg_content")))
        exec(QStringLiteral("CREATE TABLE `msg_content` ("
                            "`ID` int(11) NOT NULL auto_increment,"
                            "`MSN` varchar(30) NOT NULL default '',"
                            "`CompName` varchar(50) NOT NULL default '',"
                            "`ContentDate` date NOT NULL default '0000-00-00',"
                            "`ContentTime` time NOT NULL default '00:00:00',"
                            "`CallerNr` varchar(30) NOT NULL default '',"
                            "`CallerComp` varchar(50) NOT NULL default '',"
                            "`CallerPerson` varchar(50) NOT NULL default '',"
                            "`CallerCity` varchar(50) NOT NULL default '',"
                            "`LangID` int(11) NOT NULL default '0',"
                            "`YouveBeen` varchar(50) NOT NULL default '',"
                            "`TheCaller` varchar(50) NOT NULL default '',"
                            "`EmailOrTel` varchar(30) NOT NULL default '',"
                            "`CallerInfos` varchar(500) NOT NULL default '',"
                            "PRIMARY KEY  (`ID`)"
                            ");"));
    selectDb(QStringLiteral("ardena_client"));
    if (!hasTable(QStringLiteral("ardena_client"), QStringLiteral("msg_outbox")))
        exec(QStringLiteral("CREATE TABLE `msg_outbox` ("
                            "`ID` int(11) NOT NULL auto_increment,"
                            "`MsgContentID` int(11) NOT NULL default '0',"
                            "`MSN` varchar(30) NOT NULL,"
                            "`CompName` varchar(50) NOT NULL default '',"
                            "`MsgDate` date NOT NULL default '0000-00-00',"
                            "`MsgTime` time NOT NULL default '00:00:00',"
                            "`LangID` int(11) NOT NULL default '0',"
                            "`MessageType` int(11) NOT NULL default '0',"
                            "`Recipient` varchar(500) NOT NULL default '',"
                            "`RecipientDisplayName` varchar(500) NOT NULL default '',"
                            "`Subject` varchar(1000) NOT NULL default '',"
                            "`Text` varchar(15000) NOT NULL default '',"
                            "`DateToSend` date NOT NULL default '0000-00-00',"
                            "`TimeToSend` time NOT NULL default '00:00:00',"
                            "`DateSent` date NOT NULL default '0000-00-00',"
                            "`TimeSent` time NOT NULL default '00:00:00',"
                            "`MsgSent` tinyint(1) NOT NULL default '0',"
                            "`MsgRead` tinyint(1) NOT NULL default '0',"
                            "`MsgNote` varchar(15000) NOT NULL default '',"
                            "PRIMARY KEY  (`ID`)"
                            ");"));
    // This grant is not guarded, so a rerun of the step issues it again.
    exec(QStringLiteral("GRANT INSERT ON `ardena_client`.`msg_outbox` TO 'ardena_user'@'%';"));
    writeVersion(2221);
}

void SchemaUpgrade::step2231() {
    selectDb(QStringLiteral("ardena_master"));
    if (!hasColumn(QStringLiteral("ardena_master"), QStringLiteral("settings"), QStringLiteral("CloseWinAfterRingStops")))
        exec(QStringLiteral("ALTER TABLE `settings` ADD COLUMN `CloseWinAfterRingStops`  tinyint(1) NOT NULL DEFAULT 0 AFTER `SubtitleBlacklistedMSN`;"));
    {
        // Uses ardena_master, which is still selected from above. It sets the new flag to 1 on the
        // first settings row, also on a rerun.
        ClosedAfter closed{dbRecordset};
        dbRecordset.Open(QStringLiteral("select * from `settings`"), dbConnection);
        dbRecordset.Fields(QStringLiteral("CloseWinAfterRingStops")).SetValue("1");
        dbRecordset.Update();
    }
    // Changing columns to the same definition again is harmless.
    selectDb(QStringLiteral("ardena_client"));
    exec(QStringLiteral("ALTER TABLE `msn_data`"
                        "MODIFY COLUMN `ImpInfo`  varchar(2000) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '' AFTER `GreetingMsg`,"
                        "MODIFY COLUMN `Info`  varchar(2000) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '' AFTER `ImpInfo`,"
                        "MODIFY COLUMN `StdCallerInfos`  varchar(2000) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '' AFTER `StdTheCaller`;"));
    writeVersion(2231);
}

void SchemaUpgrade::step2240() {
    selectDb(QStringLiteral("ardena_client"));
    if (!hasTable(QStringLiteral("ardena_client"), QStringLiteral("customers")))
        exec(QStringLiteral("CREATE TABLE `customers` ("
                            "`ID`  integer NOT NULL AUTO_INCREMENT ,"
                            "`DisplayName`  varchar(50) NOT NULL DEFAULT '' ,"
                            "`CustomerNr`  varchar(50) NOT NULL DEFAULT '' ,"
                            "`Login`  varchar(50) NOT NULL DEFAULT '' ,"
                            "`Password`  varchar(50) NOT NULL DEFAULT '' ,"
                            "`Enabled`  tinyint(1) NOT NULL DEFAULT 0 ,"
                            "`CustomerModule`  tinyint(1) NOT NULL DEFAULT 0 ,"
                            "`Chat`  tinyint(1) NOT NULL DEFAULT 0 ,"
                            "`Address`  varchar(50) NOT NULL DEFAULT '' ,"
                            "`Tel`  varchar(50) NOT NULL DEFAULT '' ,"
                            "`EMail`  varchar(50) NOT NULL DEFAULT '' ,"
                            "`Notes`  varchar(500) NOT NULL DEFAULT '' ,"
                            "PRIMARY KEY (`ID`)"
                            ");"));
    // One statement: either both columns are there or neither.
    if (!hasColumn(QStringLiteral("ardena_client"), QStringLiteral("msn_data"), QStringLiteral("ID")) ||
        !hasColumn(QStringLiteral("ardena_client"), QStringLiteral("msn_data"), QStringLiteral("CustomerID")))
        exec(QStringLiteral("ALTER TABLE `msn_data`"
                            "ADD COLUMN `ID`  int NOT NULL AUTO_INCREMENT FIRST , "
                            "MODIFY COLUMN `MSN`  varchar(30) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '' AFTER `ID`, "
                            "ADD COLUMN `CustomerID`  int(11) NOT NULL DEFAULT 0 AFTER `MSN`, "
                            "DROP PRIMARY KEY, "
                            "ADD PRIMARY KEY (`ID`);"));
    {
        // Row by row through the shared recordset, every existing msn_data row gets CustomerID -1.
        ClosedAfter closed{dbRecordset};
        dbRecordset.Open(QStringLiteral("select * from `msn_data`"), dbConnection);
        while (!dbRecordset.Eof()) {
            dbRecordset.Fields(QStringLiteral("CustomerID")).SetValue(-1);
            dbRecordset.Update();
            dbRecordset.MoveNext();
        }
    }
    writeVersion(2240);
}

void SchemaUpgrade::step2241() {
    selectDb(QStringLiteral("ardena_client"));
    {
        ClosedAfter closed{dbRecordset};
        dbRecordset.Open(QStringLiteral("select * from `customers`"), dbConnection);
        // Counted in the same database, which is still selected. The placeholder is added only
        // when ID -1 is absent, so a rerun never inserts a second one.
        if (!anyRow(QStringLiteral("select count(*) as n from `customers` where ID=-1"), {})) {
            // The ID is written explicitly, and every column not set here takes its table default.
            dbRecordset.AddNew();
            dbRecordset.Fields(QStringLiteral("ID")).SetValue(-1);
            dbRecordset.Fields(QStringLiteral("DisplayName")).SetValue("<none>");
            dbRecordset.Update();
        }
    }
    writeVersion(2241);
}
