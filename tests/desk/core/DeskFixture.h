// Shared set-up of the desk's database tests: a known database, a settings file, a manual clock, scripted boxes.
#pragma once

#include "common/db/Connection.h"
#include "desk/core/frmSubtitle.h"
#include "desk/core/modDeklaration.h"
#include "platform/Clock.h"
#include "platform/gui/InputBox.h"
#include "platform/gui/MessageBox.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <functional>

// Waits for condition (checked every 50 ms) up to ms milliseconds; false when it never held.
inline bool eventually(const std::function<bool()> &condition, int ms = test::kHangGuardMs)
{
    return test::waitUntil(condition, ms);
}

class DeskDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        test::TestDatabase::reset();
        dbConnection.Close(); // every desk process starts without one
        writeIni({{"SQLServer", test::TestDatabase::host()}});
        MessageBox::clear();
        MessageBox::script();
        InputBox::clear();
        InputBox::script();
    }

    void TearDown() override
    {
        if (frmSubtitle::busy())
            Subtitle().tmrTimeOut_Timer();
        MessageBox::unscript();
        InputBox::unscript();
    }

    void writeIni(std::initializer_list<std::pair<const char *, QString>> keys)
    {
        QDir().mkpath(appData.path() + QStringLiteral("/Ardena II"));
        QFile ini(appData.iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[ardena]\r\n");
        for (const auto &[key, value] : keys)
            ini.write(QByteArray(key) + '=' + value.toLatin1() + "\r\n");
    }

    static QString scalar(const QString &sql, const db::Params &params = {})
    {
        return test::TestDatabase::scalar(sql, params);
    }

    static void sql(const QString &statement, const db::Params &params = {})
    {
        db::Connection root;
        test::TestDatabase::connectRoot(root);
        // A test's bulk rows may take a loaded machine longer than a desk statement's limit.
        db::ScopedStatementLimit longer(root, db::Connection::LongStatementLimitMs);
        root.Execute(statement, params);
    }

    static void setting(const QString &column, int value)
    {
        sql(QStringLiteral("update ardena_master.settings set `") + column + QStringLiteral("`=?"), {value});
    }

    static QString lastBoxText()
    {
        return MessageBox::shown().empty() ? QString() : MessageBox::shown().back().text;
    }

    test::TempAppData appData;
    ManualClock clock;
    ScopedClock useClock{clock};
};
