// A desk against a MariaDB of the test program's own, which the test stops, restarts or freezes.
#pragma once

#include "common/db/Recordset.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/MessageBox.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/PrivateMariaDb.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The server on <test net>.<LastOctet> with the demo data afresh, a settings
// file naming it, and the desk's connection and operator as after start-up.
template <int LastOctet> class PrivateServerDesk : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new test::PrivateMariaDb(LastOctet);
        server->StartFresh();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        QtTestApp();
        server->Start(); // a test that failed halfway may have left it stopped
        test::TestDatabase::reset(test::Dump::Demo, host(), test::TestDatabase::rootPassword(),
                                  test::TestDatabase::sqlDir());
        QDir().mkpath(appData.path() + "/Ardena II");
        QFile ini(appData.iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[ardena]\r\nSQLServer=" + host().toLatin1() + "\r\n");
        ini.close();
        iniFilePath = appData.iniPath();
        sqlServerHost = host();
        dbConnection.Open(host(), "ardena_user", test::TestDatabase::userPassword(), "ardena_master");
        currentUserName = "jdoe";
        currentUserInitials = "JD";
        localComputerName = "DESK-07";
        MessageBox::clear();
        MessageBox::script();
    }
    void TearDown() override {
        MessageBox::unscript();
        dbConnection.Close();
    }

    static QString host() { return server->host(); }
    static QString scalar(const QString &sql, const db::Params &params = {}) {
        db::Connection root;
        root.Open(host(), "root", test::TestDatabase::rootPassword());
        db::Recordset rs;
        rs.Open(sql, root, params);
        return rs.Fields(rs.FieldNames().front()).Value();
    }
    static void sql(const QString &statement, const db::Params &params = {}) {
        db::Connection root;
        root.Open(host(), "root", test::TestDatabase::rootPassword());
        // A test's bulk rows may take a loaded machine longer than a desk statement's limit.
        db::ScopedStatementLimit longer(root, db::Connection::LongStatementLimitMs);
        root.Execute(statement, params);
    }

    static inline test::PrivateMariaDb *server = nullptr;
    test::TempAppData appData;
};
