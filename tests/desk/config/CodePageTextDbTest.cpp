// The code-page check against the real server: what it lets through comes back as typed, what it refuses would not.
#include "desk/config/CodePageText.h"

#include "common/db/Recordset.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

QString storedAndReadBack(db::Connection &conn, const QString &text)
{
    conn.Execute(QStringLiteral("update `msn_data` set Info=? where MSN='0301234501'"), {text});
    db::Recordset rs;
    rs.Open(QStringLiteral("select Info from `msn_data` where MSN='0301234501'"), conn);
    return rs.Fields(QStringLiteral("Info")).Value();
}

TEST(CodePageTextDb, EveryAcceptedCharacterSurvivesTheLatin1Column)
{
    test::TestDatabase::reset();
    db::Connection conn;
    test::TestDatabase::connectMaster(conn, QStringLiteral("ardena_client"));
    std::u32string accepted;
    for (char32_t c = 1; c <= 0xFFFF; ++c)
        if (FitsCodePage(c))
            accepted.push_back(c);
    ASSERT_EQ(accepted.size(), 0x7Fu + 0x60u + 27u);
    const QString text = QString::fromStdU32String(accepted);
    EXPECT_EQ(storedAndReadBack(conn, text), text);

    // What it refuses the server turns into "?", which is why it refuses.
    EXPECT_EQ(storedAndReadBack(conn, QStringLiteral("Zeta Ω 中")), "Zeta ? ?");
}

} // namespace
