// Tests of the dumps in sql/ on the real server: tables, settings row, accounts and demo data.
#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "tests/support/TestDatabase.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

// The three schemas the dumps create, written as an SQL list ready for "in %1".
const char *const kSchemas = "('ardena_master', 'ardena_user', 'ardena_client')";

class SqlDumpDbTest : public testing::TestWithParam<test::Dump> {
protected:
    // The chosen dump is reloaded before each test, so writes made by one test never reach the
    // next.
    void SetUp() override { TestDatabase::reset(GetParam()); }
};

TEST_P(SqlDumpDbTest, GivesSeventeenInnoDbTablesAndOneSettingsRowAt2241) {
    // scalar returns text, so counts are compared as strings such as "17".
    EXPECT_EQ(TestDatabase::scalar(QStringLiteral("select count(*) from information_schema.TABLES where TABLE_SCHEMA in %1")
                                       .arg(kSchemas)),
              "17");
    EXPECT_EQ(TestDatabase::scalar(QStringLiteral("select count(*) from information_schema.TABLES where TABLE_SCHEMA in %1 "
                                                  "and ENGINE='InnoDB' and TABLE_COLLATION like 'latin1%'")
                                       .arg(kSchemas)),
              "17");
    // There is one latin1 per schema, so three schemas give "latin1,latin1,latin1".
    EXPECT_EQ(TestDatabase::scalar(QStringLiteral("select group_concat(DEFAULT_CHARACTER_SET_NAME) from "
                                                  "information_schema.SCHEMATA where SCHEMA_NAME in %1")
                                       .arg(kSchemas)),
              "latin1,latin1,latin1");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_master.settings"), "1");
    // concat_ws joins three settings columns with '|' so that one query checks them all.
    EXPECT_EQ(TestDatabase::scalar("select concat_ws('|', DBVersion, MailCharSet, CloseWinAfterRingStops) "
                                   "from ardena_master.settings"),
              "2241|ISO-8859-1|1");
    EXPECT_EQ(TestDatabase::scalar("select DisplayName from ardena_client.customers where ID=-1"), "<none>");
}

TEST_P(SqlDumpDbTest, SharedAccountReadsAllAndWritesWhatItMay) {
    db::Connection user;
    TestDatabase::connectUser(user);
    db::Recordset rs;
    // The shared account must be able to read each of these six tables in both dumps.
    for (const char *table : {"ardena_master.settings", "ardena_master.message", "ardena_user.globallogs",
                              "ardena_client.msn_data", "ardena_client.customers", "ardena_client.msg_outbox"})
        EXPECT_NO_THROW(rs.Open(QStringLiteral("select * from %1").arg(QLatin1String(table)), user)) << table;

    // A 15000-character text checks that the column keeps it whole; the row is found again through
    // InsertId.
    const QString text(15000, QLatin1Char('t'));
    user.SelectDB("ardena_client");
    user.Execute("insert into `msg_outbox` (MSN, Text) values (?, ?)", {"0301234501", text});
    EXPECT_EQ(TestDatabase::scalar("select length(Text) from ardena_client.msg_outbox where ID=?", {user.InsertId()}),
              "15000");
    // These are the writes the account is granted: ImpInfo on msn_data, and insert and delete on
    // activecalls.
    user.Execute("update `msn_data` set ImpInfo=? where MSN=?", {"x", "0301234501"});
    user.SelectDB("ardena_user");
    user.Execute("insert into `activecalls` (MSN) values ('1')");
    user.Execute("delete from `activecalls`");

    // Configuration is the master's; of a client's record only ImpInfo is the operators'.
    const struct {
        const char *database, *statement;
        unsigned refusal;
    } refused[] = {
        {"ardena_master", "update `settings` set SMTPServer='evil'", 1142u},            // command denied
        {"ardena_client", "update `msn_data` set GreetingMsg='evil'", 1143u},            // column denied
        {"ardena_client", "update `msn_data` set CompanyName='evil', ImpInfo=''", 1143u},
        {"ardena_client", "delete from `msn_data`", 1142u},
    };
    // Each statement must throw db::Error with the expected server error number. One that runs is
    // recorded by ADD_FAILURE. The third entry shows that adding an allowed column (ImpInfo) does
    // not let a denied one through.
    for (const auto &r : refused) {
        user.SelectDB(r.database);
        try {
            user.Execute(r.statement);
            ADD_FAILURE() << r.statement;
        } catch (const db::Error &e) {
            EXPECT_EQ(e.serverErrno(), r.refusal) << r.statement;
        }
    }
    // A refused update must leave no trace in the data.
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_client.msn_data where GreetingMsg='evil' or "
                                   "CompanyName='evil'"),
              "0");
}

TEST_P(SqlDumpDbTest, MasterLogsOnWithTheMasterPasswordAndMayChangeTheSchema) {
    db::Connection master;
    // The master account must log on as that user and be able to change tables and hand out
    // grants.
    TestDatabase::connectMaster(master);
    EXPECT_EQ(master.User(), "ardena_master");
    master.SelectDB("ardena_client");
    // A column is added and dropped again, so the schema is unchanged afterwards.
    master.Execute("ALTER TABLE `customers` ADD COLUMN `Probe` int NOT NULL DEFAULT 0");
    master.Execute("ALTER TABLE `customers` DROP COLUMN `Probe`");
    // The grant of upgrade 2212 works on the escaped names the master holds.
    master.Execute("GRANT CREATE,DROP,ALTER ON `ardena\\_user`.* TO 'ardena_master'@'%' WITH GRANT OPTION");
    // This succeeds only if the master may pass on rights to the shared account.
    master.Execute("GRANT INSERT ON `ardena_client`.`msg_outbox` TO 'ardena_user'@'%'");
}

// Instances are named "empty" and "demo" after the dump.
INSTANTIATE_TEST_SUITE_P(Dumps, SqlDumpDbTest, testing::Values(test::Dump::Empty, test::Dump::Demo),
                         [](const auto &info) { return info.param == test::Dump::Empty ? "empty" : "demo"; });

// The demo data shows every feature of the call window once.
TEST(SqlDumpDemoDbTest, CoversEveryFeature) {
    // Not parameterised: only the demo dump is expected to hold this data.
    TestDatabase::reset(test::Dump::Demo);
    auto q = [](const char *sql) { return TestDatabase::scalar(sql); };
    EXPECT_EQ(q("select count(*) from ardena_client.msn_data"), "5");
    EXPECT_EQ(q("select count(*) from ardena_master.msn m join ardena_client.msn_data d on d.MSN = m.MSN"), "5");
    // '$S__%' matches greetings starting with "$S" and at least two more characters; "count(*) >
    // 1" gives "1" when more than one does.
    EXPECT_EQ(q("select count(*) > 1 from ardena_client.msn_data where GreetingMsg like '$S__%'"), "1");
    EXPECT_EQ(q("select count(*) from ardena_client.msn_data where ImpInfo <> '' and Info <> ''"), "3");
    EXPECT_EQ(q("select group_concat(distinct MessageType order by MessageType) from ardena_client.msn_address"),
              "0,1,2,3");
    // Every address of type 0 must lie under the reserved example.org or example.net domains or
    // their subdomains.
    EXPECT_EQ(q("select count(*) from ardena_client.msn_address where MessageType = 0 and "
                "Address not like '%@%.example.org' and Address not like '%@example.org' and "
                "Address not like '%@%.example.net' and Address not like '%@example.net'"),
              "0");
    // Each of the five button actions 0 to 4 occurs at least once.
    EXPECT_EQ(q("select group_concat(distinct ButtonAction order by ButtonAction) from ardena_client.msn_button"),
              "0,1,2,3,4");
    EXPECT_EQ(q("select count(*) from ardena_client.customers where ID > 0"), "3");
    EXPECT_EQ(q("select count(*) from ardena_master.languages"), "2");
    EXPECT_EQ(q("select count(*) from ardena_master.message"), "8");
    EXPECT_EQ(q("select count(distinct LangID) from ardena_master.selection_youvebeen"), "2");
    EXPECT_EQ(q("select count(distinct LangID) from ardena_master.selection_thecaller"), "2");

    // Templates use all 19 placeholders, in both forms, and optional parts.
    const QString all = q("select group_concat(concat(Recipient, Subject, Text) separator ' ') from ardena_master.message") +
                        q("select concat(MailHeader, MailFooter) from ardena_master.settings");
    QSet<QString> keys;
    // The name between delimiters is captured, either % or $ on each side. For example,
    // "%CompanyName%" and "$CallerPhoneNr$" both give their name, and the set must hold exactly
    // the 19 names.
    for (const auto &m : QRegularExpression("[%$]([A-Za-z]+)[%$]").globalMatch(all))
        keys.insert(m.captured(1));
    EXPECT_EQ(keys, (QSet<QString>{"RecipientAddress", "RecipientName", "CompanyName", "CallerCompany", "CallerPerson",
                                   "CallerCity", "CallerPhoneNr", "YouveBeenLong", "YouveBeenShort", "TheCallerLong",
                                   "TheCallerShort", "EmailOrTel", "MoreInfos", "Header", "Footer", "UserInitials",
                                   "UserName", "CurrentDate", "CurrentTime"}));
    EXPECT_TRUE(all.contains("$CallerPhoneNr$"));
    // "<|" and "|>" mark optional parts; all 8 message texts must contain both.
    EXPECT_TRUE(all.contains("<|"));
    // Templates keep CR LF line breaks.
    EXPECT_TRUE(all.contains("\r\n"));
    EXPECT_EQ(q("select count(*) from ardena_master.message where Text like '%<|%' and Text like '%|>%'"), "8");
    // Text with umlauts came through the utf8mb4 connection into latin1 tables.
    EXPECT_EQ(q("select TextDisplay from ardena_master.selection_youvebeen where LangID=2 and EntryID=1"),
              QString::fromUtf8("um Rückruf gebeten"));
}

} // namespace
