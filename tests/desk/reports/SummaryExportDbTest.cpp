// The summary layouts against the demo data: sums, customers, long rows, the day-by-day table, the file bytes.
#include "desk/reports/SummaryExport.h"
#include "desk/reports/SummaryStats.h"
#include "tests/desk/reports/QueryKiller.h"
#include "tests/desk/reports/ReportsFixture.h"

#include "common/db/Error.h"

namespace {

// Both ends count: the 31st's row of 0301234502 is summed in the customer layouts.
const DateRange may2024{QDate(2024, 5, 1), QDate(2024, 5, 31)};

class SummaryExport : public ReportsDbTest {
protected:
    void SetUp() override
    {
        ReportsDbTest::SetUp();
        // The three May rows of 0301234501 add up to 2 calls, 125 seconds, 3 e-mails and one each
        // of SMS, fax and print.
        msnlog("0301234501", "2024-05-02", 1, 0, 0, 0, 0, 0);
        msnlog("0301234501", "2024-05-02", 0, 2, 1, 0, 1, 95);
        msnlog("0301234501", "2024-05-04", 1, 1, 0, 1, 0, 30);
        msnlog("0301234501", "2024-06-01", 1, 9, 9, 9, 9, 999); // next month
        msnlog("0301234502", "2024-05-31", 1, 1, 0, 0, 0, 60);
        msnlog("0301234599", "2024-05-03", 1, 0, 0, 0, 0, 12); // not a client any more
    }

    // The summary must end in "\r\n"; the empty piece after it is dropped. A summary without rows
    // still gives its header line.
    QStringList lines(const SummaryRequest &request)
    {
        const QString text = SummaryText(conn, request);
        EXPECT_TRUE(text.endsWith("\r\n"));
        QStringList result = text.split("\r\n");
        result.removeLast();
        return result;
    }

    // German locale for every request, so the day-by-day dates read like 01.05.24.
    SummaryRequest request(int kind, QStringList msns, DateRange range = may2024)
    {
        SummaryRequest r;
        r.kind = kind;
        r.msns = std::move(msns);
        r.range = range;
        r.locale = QLocale(QLocale::German, QLocale::Germany);
        return r;
    }
};

TEST_F(SummaryExport, ShortPerMsnSumsTheRangeWithSignBlanks)
{
    // 0401234504 has no rows and still gets a line of zeros; each figure is preceded by a blank.
    EXPECT_EQ(lines(request(SummaryShort, {"0301234501", "0401234504"})),
              QStringList({"Company\tMSN\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint",
                           "Baker & Sons Plumbing\t0301234501\t 2\t 125\t 3\t 1\t 1\t 1",
                           "Northwind Legal LLP\t0401234504\t 0\t 0\t 0\t 0\t 0\t 0"}));
}

TEST_F(SummaryExport, CustomersPerMsnAndAccumulated)
{
    SummaryRequest r = request(SummaryShort, {});
    r.customers = true;
    r.customerIds = {2, 1, 3};
    // Stored after the demo data. It gives no row per MSN, but a zero row with an empty number
    // once the figures are accumulated.
    sql("insert into ardena_client.customers (ID, DisplayName, CustomerNr) values (7, 'Empty Ltd', '')");
    r.customerIds.push_back(7);
    EXPECT_EQ(lines(r),
              QStringList({"Customer\tCustomer Number\tCompany\tMSN\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint",
                           "Dr. Anna Schmidt\tC-1002\tPraxis Dr. Anna Schmidt\t0301234502\t 1\t 60\t 1\t 0\t 0\t 0",
                           "Dr. Anna Schmidt\tC-1002\tPraxis Dr. Anna Schmidt - Notdienst\t0301234503\t 0\t 0\t 0\t 0\t 0\t 0",
                           "Baker & Sons\tC-1001\tBaker & Sons Plumbing\t0301234501\t 2\t 125\t 3\t 1\t 1\t 1",
                           "Greenfield IT\tC-1003\tGreenfield IT Services\t0891234505\t 0\t 0\t 0\t 0\t 0\t 0"}));
    r.accumulate = true;
    // Dr. Anna Schmidt's 1 call is the 0301234502 row alone; 0301234503 has no row in this
    // fixture.
    EXPECT_EQ(lines(r), QStringList({"Customer\tCustomer Number\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint",
                                     "Dr. Anna Schmidt\tC-1002\t 1\t 60\t 1\t 0\t 0\t 0",
                                     "Baker & Sons\tC-1001\t 2\t 125\t 3\t 1\t 1\t 1",
                                     "Greenfield IT\tC-1003\t 0\t 0\t 0\t 0\t 0\t 0",
                                     "Empty Ltd\t\t 0\t 0\t 0\t 0\t 0\t 0"}));
}

// Several MSNs of one customer are compared as texts: a leading zero or a
// quote in an MSN neither matches another MSN nor breaks the query.
TEST_F(SummaryExport, AccumulatedMsnsAreComparedAsTexts)
{
    // 301234502 equals 0301234502 as a number. Its 5 calls must stay out of 0301234502's total,
    // which is 1.
    msnlog("301234502", "2024-05-10", 5, 0, 0, 0, 0, 0);
    msnlog("0301234503", "2024-05-10", 1, 0, 0, 0, 0, 7);
    // The new MSN is bound as a parameter, so the quotes are stored as typed.
    sql("update ardena_user.msnlogs set MSN=? where MSN='0301234503'", {"0301234503' or '1'='1"});
    // 0301234502 is passed to the query twice, and its sum must still come out once.
    const auto sums = QuerySumsByMsn(conn, {"0301234502", "0301234503' or '1'='1", "0301234502"}, may2024);
    EXPECT_EQ(TotalOf(sums, {"0301234502", "0301234503' or '1'='1"}).calls, 2);
    EXPECT_EQ(TotalOf(sums, {"0301234503' or '1'='1"}).duration, 7);
    EXPECT_EQ(TotalOf(sums, {"0301234502", "0301234502"}).calls, 1); // listed twice, counted once
}

TEST_F(SummaryExport, LongListsRowsOfTheTickedOrOfAllMsns)
{
    SummaryRequest r = request(SummaryLong, {"0301234502"});
    EXPECT_EQ(lines(r), QStringList({"MSN\tLogDate\tLogTime\tCalls\teMail\tSMS\tFax\tPrint\tDuration\tUserInitials\t"
                                     "UserName\tComputerName",
                                     "0301234502\t2024-05-31\t10:00:00\t1\t1\t0\t0\t0\t60\tAB\tanna\tdesk1"}));
    r.allCompanies = true;
    const QStringList all = lines(r);
    EXPECT_EQ(all.size(), 6); // header and the five rows of May, one of an MSN known to msnlogs only
    EXPECT_TRUE(all.contains("0301234599\t2024-05-03\t10:00:00\t1\t0\t0\t0\t0\t12\tAB\tanna\tdesk1"));
}

TEST_F(SummaryExport, DailyListingHasADayRowForEveryDayAndASumRow)
{
    // Four days of e-mails: 0301234501's 2 on the 2nd and 1 on the 4th give its sum of 3.
    SummaryRequest r = request(SummaryDaily, {"0301234501", "0301234502"}, {QDate(2024, 5, 1), QDate(2024, 5, 4)});
    r.dailyColumn = 1; // e-mails
    EXPECT_EQ(lines(r), QStringList({"\tBaker & Sons Plumbing [0301234501]\tPraxis Dr. Anna Schmidt [0301234502]",
                                     "01.05.24\t0\t0", "02.05.24\t2\t0", "03.05.24\t0\t0", "04.05.24\t1\t0",
                                     "Sum\t3\t0"}));
    r.range = {QDate(2024, 5, 2), QDate(2024, 5, 2)}; // "on..."
    r.dailyColumn = 0;
    // A one-day range gives a single day row. That row, 0301234501's 1 call on the 2nd, is also
    // its sum.
    EXPECT_EQ(lines(r), QStringList({"\tBaker & Sons Plumbing [0301234501]\tPraxis Dr. Anna Schmidt [0301234502]",
                                     "02.05.24\t1\t0", "Sum\t1\t0"}));
}

// Each statement of each layout killed while it waits for a table another
// connection has locked: the summary ends with the server's error instead of
// going on with a header alone or with zeros for the figures.
TEST_F(SummaryExport, AKilledStatementEndsTheSummary)
{
    SummaryRequest shortMsns = request(SummaryShort, {"0301234501", "0301234502"});
    SummaryRequest customers = request(SummaryShort, {});
    customers.customers = true;
    customers.customerIds = {1, 2};
    SummaryRequest accumulated = customers;
    accumulated.accumulate = true;
    const struct {
        const char *name;
        SummaryRequest request;
        const char *table;
    } cases[] = {
        {"short, sums", shortMsns, "ardena_user.msnlogs"},
        {"short, company names", shortMsns, "ardena_client.msn_data"},
        {"customers, their MSNs", customers, "ardena_client.customers"},
        {"customers, sums", customers, "ardena_user.msnlogs"},
        {"accumulated, sums", accumulated, "ardena_user.msnlogs"},
        {"long", request(SummaryLong, {"0301234501"}), "ardena_user.msnlogs"},
        {"day-by-day, company names", request(SummaryDaily, {"0301234501"}), "ardena_client.msn_data"},
        {"day-by-day, sums", request(SummaryDaily, {"0301234501"}), "ardena_user.msnlogs"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The killer's pattern puts the table name between backquotes, so the statement must name
        // the table quoted and without its schema.
        const QString table = QString::fromLatin1(c.table).section('.', 1);
        db::Connection holder;
        test::TestDatabase::connectRoot(holder);
        // A write lock from another connection makes the summary's statement on this table wait.
        // It is still running when the killer finds it, while statements on other tables go
        // through.
        holder.Execute(QStringLiteral("lock tables ") + c.table + QStringLiteral(" write"));
        // Kills the first statement of another connection whose text names the table.
        test::QueryKiller killer(QStringLiteral("%`") + table + QStringLiteral("`%"));
        // Stays 0 when no db::Error is thrown, which fails the check below.
        unsigned serverError = 0;
        try {
            SummaryText(conn, c.request);
        } catch (const db::Error &e) {
            serverError = e.serverErrno();
        }
        // Releases the lock so the next case starts without it.
        holder.Execute(QStringLiteral("unlock tables"));
        // Finish also stops a killer that found nothing, so such a case fails here instead of
        // leaving the thread running.
        EXPECT_TRUE(killer.Finish());
        EXPECT_EQ(serverError, 1317u) << "Query execution was interrupted";
    }
}

TEST_F(SummaryExport, FileIsWindows1252)
{
    EXPECT_EQ(SummaryFileBytes("M\u00fcller\t\u20ac\r\n"), QByteArray("M\xfcller\t\x80\r\n"));
    // The date goes into the name as year, month and day with zero-padded month and day: 5 March
    // 2024 gives 20240305.
    EXPECT_EQ(SummaryFileName(QDate(2024, 3, 5)), "Summary_20240305.txt");
}

} // namespace
