// Set-up shared by the message designer's database tests: the demo data, the desk's connection logged on as master.
#pragma once

#include "desk/core/frmSubtitle.h"
#include "tests/desk/core/DeskFixture.h"

#include <QLabel>

class DesignerDbTest : public DeskDbTest {
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        // The designer's windows open only after the master unlock.
        test::TestDatabase::connectMaster(dbConnection, QStringLiteral("ardena_master"));
    }

    void TearDown() override
    {
        dbConnection.Close();
        DeskDbTest::TearDown();
    }

    static int logged(const QString &event)
    {
        return scalar("select count(*) from ardena_user.globallogs where LogEvent=? and LogLevel=1 and MSN=''"
                      " and CallerNr=''",
            {event})
            .toInt();
    }

    static QString subtitle() { return frmSubtitle::busy() ? Subtitle().lblText[0]->text() : QString(); }
};
