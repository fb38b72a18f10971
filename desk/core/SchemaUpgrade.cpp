// SchemaUpgrade: the steps that bring the three databases up to the layout this desk needs.
#include "desk/core/SchemaUpgrade.h"

#include "common/db/Error.h"
#include "desk/core/GlobalLog.h"
#include "desk/core/modDeklaration.h"

#include <QRegularExpression>

int SchemaUpgrade::VersionNumber(const QString &versionText) {
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = leading.match(versionText);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    return ok ? n : (m.captured(1).startsWith('-') ? 0 : LatestVersion);
}

void SchemaUpgrade::exec(const QString &sql) {
    try {
        dbConnection.Execute(sql);
    } catch (const db::Error &) {
        if (!skipFailures_) throw;
    }
}

void SchemaUpgrade::selectDb(const QString &name) {
    try {
        dbConnection.SelectDB(name);
    } catch (const db::Error &) {
        if (!skipFailures_) throw;
    }
}

void SchemaUpgrade::writeVersion(int step, const QString &extraColumn, const QString &extraValue) {
    const QString version = QString::number(step);
    try {
        dbConnection.SelectDB(QStringLiteral("ardena_master"));
        dbRecordset.Open(QStringLiteral("select * from `settings`"), dbConnection);
        if (!extraColumn.isEmpty()) dbRecordset.Fields(extraColumn).SetValue(extraValue);
        dbRecordset.Fields(QStringLiteral("DBVersion")).SetValue(version);
        dbRecordset.Update();
        dbRecordset.Close();
    } catch (const db::Error &) {
        dbRecordset.Close();
        if (!skipFailures_) throw;
        return; // the number is not written, so the step counts as not done
    }
    current_ = version;
    try {
        WriteGlobalLog(QStringLiteral("Updated DB to ") + version, LogNotice, QString(), QString());
    } catch (const db::Error &) {
        if (!skipFailures_) throw;
    }
}

void SchemaUpgrade::GrantMasterRights() {
    // The backslash keeps '_' from matching any character in the grant's database pattern.
    for (const char *database : {"ardena\\_master", "ardena\\_user", "ardena\\_client"})
        exec(QStringLiteral("GRANT CREATE,DROP,ALTER ON `%1`.* TO 'ardena_master'@'%' WITH GRANT OPTION;")
                 .arg(QLatin1String(database)));
}

void SchemaUpgrade::ConvertVersionColumn() {
    selectDb(QStringLiteral("ardena_master"));
    exec(QStringLiteral("ALTER TABLE `settings` MODIFY COLUMN `DBVersion` integer(10) NOT NULL DEFAULT 0;"));
    writeVersion(2212);
}

QString SchemaUpgrade::RunSteps(QString versionText) {
    current_ = versionText;
    struct Step {
        int number;
        void (SchemaUpgrade::*run)();
    };
    static const Step steps[] = {{2218, &SchemaUpgrade::step2218},
                                 {2221, &SchemaUpgrade::step2221},
                                 {2231, &SchemaUpgrade::step2231},
                                 {2240, &SchemaUpgrade::step2240},
                                 {2241, &SchemaUpgrade::step2241}};
    for (const Step &s : steps)
        if (VersionNumber(current_) < s.number) (this->*s.run)();
    return current_;
}

void SchemaUpgrade::step2218() {
    selectDb(QStringLiteral("ardena_master"));
    exec(QStringLiteral("ALTER TABLE `settings` ADD COLUMN `MailCharSet` varchar(50) NOT NULL DEFAULT '' AFTER `MailSenderName`;"));
    writeVersion(2218, QStringLiteral("MailCharSet"), QStringLiteral("ISO-8859-1"));
}

void SchemaUpgrade::step2221() {
    selectDb(QStringLiteral("ardena_user"));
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
    exec(QStringLiteral("GRANT INSERT ON `ardena_client`.`msg_outbox` TO 'ardena_user'@'%';"));
    writeVersion(2221);
}

void SchemaUpgrade::step2231() {
    selectDb(QStringLiteral("ardena_master"));
    exec(QStringLiteral("ALTER TABLE `settings` ADD COLUMN `CloseWinAfterRingStops`  tinyint(1) NOT NULL DEFAULT 0 AFTER `SubtitleBlacklistedMSN`;"));
    try {
        dbRecordset.Open(QStringLiteral("select * from `settings`"), dbConnection);
        dbRecordset.Fields(QStringLiteral("CloseWinAfterRingStops")).SetValue("1");
        dbRecordset.Update();
        dbRecordset.Close();
    } catch (const db::Error &) {
        dbRecordset.Close();
        if (!skipFailures_) throw;
    }
    selectDb(QStringLiteral("ardena_client"));
    exec(QStringLiteral("ALTER TABLE `msn_data`"
                        "MODIFY COLUMN `ImpInfo`  varchar(2000) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '' AFTER `GreetingMsg`,"
                        "MODIFY COLUMN `Info`  varchar(2000) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '' AFTER `ImpInfo`,"
                        "MODIFY COLUMN `StdCallerInfos`  varchar(2000) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '' AFTER `StdTheCaller`;"));
    writeVersion(2231);
}

void SchemaUpgrade::step2240() {
    selectDb(QStringLiteral("ardena_client"));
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
    exec(QStringLiteral("ALTER TABLE `msn_data`"
                        "ADD COLUMN `ID`  int NOT NULL AUTO_INCREMENT FIRST , "
                        "MODIFY COLUMN `MSN`  varchar(30) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '' AFTER `ID`, "
                        "ADD COLUMN `CustomerID`  int(11) NOT NULL DEFAULT 0 AFTER `MSN`, "
                        "DROP PRIMARY KEY, "
                        "ADD PRIMARY KEY (`ID`);"));
    try {
        dbRecordset.Open(QStringLiteral("select * from `msn_data`"), dbConnection);
        while (!dbRecordset.Eof()) {
            dbRecordset.Fields(QStringLiteral("CustomerID")).SetValue(-1);
            dbRecordset.Update();
            dbRecordset.MoveNext();
        }
        dbRecordset.Close();
    } catch (const db::Error &) {
        dbRecordset.Close();
        if (!skipFailures_) throw;
    }
    writeVersion(2240);
}

void SchemaUpgrade::step2241() {
    selectDb(QStringLiteral("ardena_client"));
    try {
        dbRecordset.Open(QStringLiteral("select * from `customers`"), dbConnection);
        dbRecordset.AddNew();
        dbRecordset.Fields(QStringLiteral("ID")).SetValue(-1);
        dbRecordset.Fields(QStringLiteral("DisplayName")).SetValue("<none>");
        dbRecordset.Update();
        dbRecordset.Close();
    } catch (const db::Error &) {
        dbRecordset.Close();
        if (!skipFailures_) throw;
    }
    writeVersion(2241);
}
