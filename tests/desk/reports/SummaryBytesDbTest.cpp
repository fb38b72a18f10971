// Every summary layout against a small data set gives, byte for byte, the file it gave before it was streamed.
#include "desk/reports/SummaryExport.h"
#include "tests/desk/reports/ReportsFixture.h"

#include <QList>

#include <algorithm>

namespace {

// Written by the summary before it was streamed, on the data set below.
const char expectedShort[] =
    "Company\tMSN\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint\r\n"
    "Baker & Sons Plumbing\t0301234501\t 2\t 125\t 3\t 1\t 1\t 1\r\n"
    "Northwind Legal LLP\t0401234504\t 0\t 0\t 0\t 0\t 0\t 0\r\n"
    "Praxis Dr. Anna Schmidt\t0301234502\t 3\t 45\t 1\t 3\t 0\t 0\r\n"
    "Greenfield IT Services\t0891234505\t 3\t 300\t 1\t 1\t 1\t 1\r\n"
    "Praxis Dr. Anna Schmidt - Notdienst\t0301234503\t 1\t 7\t 0\t 0\t 0\t 2\r\n";

// Customers come in the order customerIds gives (2, 1, 7, 3), each with one row per MSN. The
// customer stored with ID 7 in SetUp gives no row here but a zero row in the accumulated layout.
const char expectedCustomers[] =
    "Customer\tCustomer Number\tCompany\tMSN\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint\r\n"
    "Dr. Anna Schmidt\tC-1002\tPraxis Dr. Anna Schmidt\t0301234502\t 3\t 45\t 1\t 3\t 0\t 0\r\n"
    "Dr. Anna Schmidt\tC-1002\tPraxis Dr. Anna Schmidt - Notdienst\t0301234503\t 1\t 7\t 0\t 0\t 0\t 2\r\n"
    "Baker & Sons\tC-1001\tBaker & Sons Plumbing\t0301234501\t 2\t 125\t 3\t 1\t 1\t 1\r\n"
    "Greenfield IT\tC-1003\tGreenfield IT Services\t0891234505\t 3\t 300\t 1\t 1\t 1\t 1\r\n";

// A customer's MSN rows are summed. Dr. Anna Schmidt's 4 calls are 3 from 0301234502 and 1 from
// 0301234503, and the 52 seconds are 45 plus 7.
const char expectedAccumulated[] =
    "Customer\tCustomer Number\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint\r\n"
    "Dr. Anna Schmidt\tC-1002\t 4\t 52\t 1\t 3\t 0\t 2\r\n"
    "Baker & Sons\tC-1001\t 2\t 125\t 3\t 1\t 1\t 1\r\n"
    "M\xfcller & Co\t\t 0\t 0\t 0\t 0\t 0\t 0\r\n"
    "Greenfield IT\tC-1003\t 3\t 300\t 1\t 1\t 1\t 1\r\n";

// Only the May rows of the two ticked MSNs, with the figures unpadded; the rows of 0301234501
// before and after May are absent.
const char expectedLong[] =
    "MSN\tLogDate\tLogTime\tCalls\teMail\tSMS\tFax\tPrint\tDuration\tUserInitials\tUserName\tComputerName\r\n"
    "0301234501\t2024-05-04\t09:15:00\t1\t1\t0\t1\t0\t30\tAB\tanna\tdesk1\r\n"
    "0301234501\t2024-05-02\t10:00:00\t1\t0\t0\t0\t0\t0\tAB\tanna\tdesk1\r\n"
    "0301234501\t2024-05-02\t10:02:30\t0\t2\t1\t0\t1\t95\tAB\tanna\tdesk1\r\n"
    "0301234502\t2024-05-31\t23:59:59\t1\t1\t0\t0\t0\t60\tAB\tanna\tdesk1\r\n"
    "0301234502\t2024-05-03\t00:00:00\t2\t0\t3\t0\t0\t-15\tAB\tanna\tdesk1\r\n";

// With allCompanies the ticked list no longer limits the rows: every May row is in, 0301234599's
// included.
const char expectedLongAll[] =
    "MSN\tLogDate\tLogTime\tCalls\teMail\tSMS\tFax\tPrint\tDuration\tUserInitials\tUserName\tComputerName\r\n"
    "0301234501\t2024-05-04\t09:15:00\t1\t1\t0\t1\t0\t30\tAB\tanna\tdesk1\r\n"
    "0301234501\t2024-05-02\t10:00:00\t1\t0\t0\t0\t0\t0\tAB\tanna\tdesk1\r\n"
    "0301234501\t2024-05-02\t10:02:30\t0\t2\t1\t0\t1\t95\tAB\tanna\tdesk1\r\n"
    "0301234502\t2024-05-31\t23:59:59\t1\t1\t0\t0\t0\t60\tAB\tanna\tdesk1\r\n"
    "0301234502\t2024-05-03\t00:00:00\t2\t0\t3\t0\t0\t-15\tAB\tanna\tdesk1\r\n"
    "0301234503\t2024-05-05\t10:00:00\t1\t0\t0\t0\t2\t7\tAB\tanna\tdesk1\r\n"
    "0891234505\t2024-05-01\t10:00:00\t3\t1\t1\t1\t1\t300\tAB\tanna\tdesk1\r\n"
    "0301234599\t2024-05-03\t10:00:00\t1\t0\t0\t0\t0\t12\tAB\tanna\tdesk1\r\n";

// One column per MSN in request order, one row per day of May, and a Sum row. 0891234505's 3 on
// the 1st comes from its only row.
const char expectedDailyCalls[] =
    "\tBaker & Sons Plumbing [0301234501]\tNorthwind Legal LLP [0401234504]\tPraxis Dr. Anna Schmidt [0301234502]\tGreenfield IT Services [0891234505]\tPraxis Dr. Anna Schmidt - Notdienst [0301234503]\r\n"
    "01.05.24\t0\t0\t0\t3\t0\r\n"
    "02.05.24\t1\t0\t0\t0\t0\r\n"
    "03.05.24\t0\t0\t2\t0\t0\r\n"
    "04.05.24\t1\t0\t0\t0\t0\r\n"
    "05.05.24\t0\t0\t0\t0\t1\r\n"
    "06.05.24\t0\t0\t0\t0\t0\r\n"
    "07.05.24\t0\t0\t0\t0\t0\r\n"
    "08.05.24\t0\t0\t0\t0\t0\r\n"
    "09.05.24\t0\t0\t0\t0\t0\r\n"
    "10.05.24\t0\t0\t0\t0\t0\r\n"
    "11.05.24\t0\t0\t0\t0\t0\r\n"
    "12.05.24\t0\t0\t0\t0\t0\r\n"
    "13.05.24\t0\t0\t0\t0\t0\r\n"
    "14.05.24\t0\t0\t0\t0\t0\r\n"
    "15.05.24\t0\t0\t0\t0\t0\r\n"
    "16.05.24\t0\t0\t0\t0\t0\r\n"
    "17.05.24\t0\t0\t0\t0\t0\r\n"
    "18.05.24\t0\t0\t0\t0\t0\r\n"
    "19.05.24\t0\t0\t0\t0\t0\r\n"
    "20.05.24\t0\t0\t0\t0\t0\r\n"
    "21.05.24\t0\t0\t0\t0\t0\r\n"
    "22.05.24\t0\t0\t0\t0\t0\r\n"
    "23.05.24\t0\t0\t0\t0\t0\r\n"
    "24.05.24\t0\t0\t0\t0\t0\r\n"
    "25.05.24\t0\t0\t0\t0\t0\r\n"
    "26.05.24\t0\t0\t0\t0\t0\r\n"
    "27.05.24\t0\t0\t0\t0\t0\r\n"
    "28.05.24\t0\t0\t0\t0\t0\r\n"
    "29.05.24\t0\t0\t0\t0\t0\r\n"
    "30.05.24\t0\t0\t0\t0\t0\r\n"
    "31.05.24\t0\t0\t1\t0\t0\r\n"
    "Sum\t2\t0\t3\t3\t1\r\n";

// Column 4 is the Print figure. 0301234503 printed 2 on the 5th, so its sum is 2.
const char expectedDailyPrints[] =
    "\tBaker & Sons Plumbing [0301234501]\tNorthwind Legal LLP [0401234504]\tPraxis Dr. Anna Schmidt [0301234502]\tGreenfield IT Services [0891234505]\tPraxis Dr. Anna Schmidt - Notdienst [0301234503]\r\n"
    "01.05.24\t0\t0\t0\t1\t0\r\n"
    "02.05.24\t1\t0\t0\t0\t0\r\n"
    "03.05.24\t0\t0\t0\t0\t0\r\n"
    "04.05.24\t0\t0\t0\t0\t0\r\n"
    "05.05.24\t0\t0\t0\t0\t2\r\n"
    "06.05.24\t0\t0\t0\t0\t0\r\n"
    "07.05.24\t0\t0\t0\t0\t0\r\n"
    "08.05.24\t0\t0\t0\t0\t0\r\n"
    "09.05.24\t0\t0\t0\t0\t0\r\n"
    "10.05.24\t0\t0\t0\t0\t0\r\n"
    "11.05.24\t0\t0\t0\t0\t0\r\n"
    "12.05.24\t0\t0\t0\t0\t0\r\n"
    "13.05.24\t0\t0\t0\t0\t0\r\n"
    "14.05.24\t0\t0\t0\t0\t0\r\n"
    "15.05.24\t0\t0\t0\t0\t0\r\n"
    "16.05.24\t0\t0\t0\t0\t0\r\n"
    "17.05.24\t0\t0\t0\t0\t0\r\n"
    "18.05.24\t0\t0\t0\t0\t0\r\n"
    "19.05.24\t0\t0\t0\t0\t0\r\n"
    "20.05.24\t0\t0\t0\t0\t0\r\n"
    "21.05.24\t0\t0\t0\t0\t0\r\n"
    "22.05.24\t0\t0\t0\t0\t0\r\n"
    "23.05.24\t0\t0\t0\t0\t0\r\n"
    "24.05.24\t0\t0\t0\t0\t0\r\n"
    "25.05.24\t0\t0\t0\t0\t0\r\n"
    "26.05.24\t0\t0\t0\t0\t0\r\n"
    "27.05.24\t0\t0\t0\t0\t0\r\n"
    "28.05.24\t0\t0\t0\t0\t0\r\n"
    "29.05.24\t0\t0\t0\t0\t0\r\n"
    "30.05.24\t0\t0\t0\t0\t0\r\n"
    "31.05.24\t0\t0\t0\t0\t0\r\n"
    "Sum\t1\t0\t0\t1\t2\r\n";

// The server's order follows its plan, which its figures from earlier
// tests' rows may change: the lines after the header, sorted.
QByteArray headerAndSortedRows(const QByteArray &text)
{
    // Splitting on '\n' keeps each '\r' at its line's end. The final "\r\n" leaves an empty last
    // element, which sorts first among the rows. Both sides get the same treatment, so the
    // comparison still holds.
    QList<QByteArray> lines = text.split('\n');
    std::sort(lines.begin() + 1, lines.end());
    return lines.join('\n');
}

// The fixture rows lie in and around May 2024, and every case reads them for that month.
class SummaryBytes : public ReportsDbTest {
protected:
    void SetUp() override
    {
        // The base SetUp resets the database first, so the rows below are added to the demo data
        // rather than wiped by it.
        ReportsDbTest::SetUp();
        // Not in date order, some outside the range.
        msnlog("0301234501", "2024-05-04", 1, 1, 0, 1, 0, 30, "09:15:00");
        // Two rows of 0301234501 on one day: the day-by-day layouts add them into one cell.
        msnlog("0301234501", "2024-05-02", 1, 0, 0, 0, 0, 0, "10:00:00");
        msnlog("0301234501", "2024-05-02", 0, 2, 1, 0, 1, 95, "10:02:30");
        msnlog("0301234501", "2024-06-01", 1, 9, 9, 9, 9, 999); // after the range
        msnlog("0301234501", "2024-04-30", 1, 9, 9, 9, 9, 999); // before it
        // 23:59:59 on the range's last day still counts, since the range is one of dates.
        msnlog("0301234502", "2024-05-31", 1, 1, 0, 0, 0, 60, "23:59:59");
        // A negative duration is summed as it is: 0301234502's 45 seconds are 60 plus -15.
        msnlog("0301234502", "2024-05-03", 2, 0, 3, 0, 0, -15, "00:00:00");
        msnlog("0301234503", "2024-05-05", 1, 0, 0, 0, 2, 7);
        msnlog("0891234505", "2024-05-01", 3, 1, 1, 1, 1, 300);
        msnlog("0301234599", "2024-05-03", 1, 0, 0, 0, 0, 12); // not a client any more
        // A customer with an empty customer number. It gives the accumulated layout's zero row,
        // whose second column is empty.
        sql("insert into ardena_client.customers (ID, DisplayName, CustomerNr) values (7, 'M\u00fcller & Co', '')");
    }

    // Every case gets the May 2024 range and the German locale here, so the cases differ only in
    // layout and selection. The text is then turned into the file's bytes.
    QByteArray bytes(SummaryRequest r)
    {
        r.range = {QDate(2024, 5, 1), QDate(2024, 5, 31)};
        // The day-by-day rows take their 01.05.24 form of date from this locale.
        r.locale = QLocale(QLocale::German, QLocale::Germany);
        return SummaryFileBytes(SummaryText(conn, r));
    }
};

TEST_F(SummaryBytes, EveryLayoutAsBefore)
{
    // The MSNs are left unsorted. The short and day-by-day layouts keep this order in their rows
    // and columns.
    const QStringList msns{"0301234501", "0401234504", "0301234502", "0891234505", "0301234503"};
    struct Case {
        const char *name;
        SummaryRequest request;
        const char *expected;
        bool serverOrder; // rows in the order the server returns them
    };
    SummaryRequest shortMsns;
    shortMsns.msns = msns;
    SummaryRequest perCustomerMsn;
    perCustomerMsn.customers = true;
    // The IDs are out of numeric order, and the customer layouts keep this order.
    perCustomerMsn.customerIds = {2, 1, 7, 3};
    // A copy with accumulate set, so both customer layouts select the same customers.
    SummaryRequest accumulated = perCustomerMsn;
    accumulated.accumulate = true;
    SummaryRequest longTicked;
    longTicked.kind = SummaryLong;
    longTicked.msns = {"0301234502", "0301234501"};
    SummaryRequest longAll = longTicked;
    // The same ticked list as longTicked, so the difference in rows comes from allCompanies alone.
    longAll.allCompanies = true;
    SummaryRequest dailyCalls;
    dailyCalls.kind = SummaryDaily;
    dailyCalls.msns = msns;
    SummaryRequest dailyPrints = dailyCalls;
    // Index 4 of the figures calls, e-mails, SMS, fax, print.
    dailyPrints.dailyColumn = 4;
    const Case cases[] = {
        {"short per MSN", shortMsns, expectedShort, false},
        {"customers per MSN", perCustomerMsn, expectedCustomers, false},
        {"customers accumulated", accumulated, expectedAccumulated, false},
        {"long, ticked MSNs", longTicked, expectedLong, true},
        {"long, all companies", longAll, expectedLongAll, true},
        {"day-by-day calls", dailyCalls, expectedDailyCalls, false},
        {"day-by-day prints", dailyPrints, expectedDailyPrints, false},
    };
    for (const Case &c : cases) {
        // Names the case in any failure reported inside the loop.
        SCOPED_TRACE(c.name);
        const QByteArray actual = bytes(c.request);
        // The long layouts are compared with their rows sorted. Every other layout is compared
        // byte for byte, blanks and "\r\n" included.
        if (c.serverOrder)
            EXPECT_EQ(headerAndSortedRows(actual), headerAndSortedRows(c.expected));
        else
            EXPECT_EQ(actual, QByteArray(c.expected));
    }
}

} // namespace
