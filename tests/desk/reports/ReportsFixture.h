// Database tests of the reports: the demo data, a connection as the shared account and row helpers.
#pragma once

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

class ReportsDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::TestDatabase::reset();
        test::TestDatabase::connectUser(conn);
    }

    static void sql(const QString &statement, const db::Params &params = {})
    {
        db::Connection root;
        test::TestDatabase::connectRoot(root);
        root.Execute(statement, params);
    }

    // One msnlogs row: calls, e-mails, SMS, fax, print, duration.
    static void msnlog(const QString &msn, const QString &date, int calls, int email, int sms, int fax, int print,
                       int duration, const QString &time = QStringLiteral("10:00:00"))
    {
        sql(QStringLiteral("insert into ardena_user.msnlogs (MSN, LogDate, LogTime, Calls, eMail, SMS, Fax, Print, "
                           "Duration, UserInitials, UserName, ComputerName) values (?,?,?,?,?,?,?,?,?,'AB','anna','desk1')"),
            {msn, date, time, calls, email, sms, fax, print, duration});
    }

    db::Connection conn;
    db::Recordset rs;
};
