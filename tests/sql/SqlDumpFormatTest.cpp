// Tests of the form of the dumps in sql/: what the first-run set-up's line reader needs.
#include "common/db/SqlDumpReader.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The dump's path, under sql/ in the source folder named by the environment.
QString sqlPath(const char *name) { return qEnvironmentVariable("ARDENA_SOURCE_DIR") + "/sql/" + name; }

class SqlDumpFormatTest : public testing::TestWithParam<const char *> {};

TEST_P(SqlDumpFormatTest, LinesAndStatementsFollowTheReaderRules) {
    QFile f(sqlPath(GetParam()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << GetParam();
    const QByteArray data = f.readAll();
    ASSERT_FALSE(data.isEmpty());
    EXPECT_FALSE(data.startsWith("\xEF\xBB\xBF")) << "byte-order mark";
    EXPECT_TRUE(data.endsWith(";\r\n")) << "must end with the last statement";
    // Equal CR and LF counts, plus every LF being the end of a CR LF, rule out any bare CR or bare
    // LF.
    EXPECT_EQ(data.count('\r'), data.count('\n')) << "every line ends with CR LF";
    EXPECT_EQ(data.count('\n'), data.count("\r\n"));
    // Dropping the final CR LF keeps split from giving an empty last line. For example,
    // "a;\r\nb;\r\n" gives "a;\r" and "b;".
    const QList<QByteArray> lines = data.chopped(2).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const auto where = std::string(GetParam()) + ":" + std::to_string(i + 1) + ": " + line.toStdString();
        EXPECT_FALSE(line.isEmpty()) << where;
        // Comments must start with "--" in column one; '#' comments and indented "--" are refused.
        EXPECT_FALSE(line.trimmed().startsWith('#')) << where;
        EXPECT_FALSE(line.trimmed().startsWith("--") && !line.startsWith("--")) << where;
        if (line.startsWith("--"))
            EXPECT_FALSE(line.endsWith(';')) << "a comment ending in ';' cuts the statement: " << where;
        else
            EXPECT_FALSE(line.trimmed().endsWith(';') && !line.endsWith(';')) << "blank after ';': " << where;
    }
    // Every statement the reader gathers is whole: no empty one, ends with ';'.
    db::SqlDumpReader reader(sqlPath(GetParam()));
    QByteArray statement;
    int count = 0;
    while (reader.Next(statement)) {
        ++count;
        // The test expects each gathered statement to end in "; ".
        EXPECT_TRUE(statement.endsWith("; ")) << statement.toStdString();
    }
    // More than three statements rules out a reader that stops early.
    EXPECT_GT(count, 3);
}

INSTANTIATE_TEST_SUITE_P(Dumps, SqlDumpFormatTest,
                         testing::Values("ardena_dump_empty.sql", "ardena_dump_demo.sql", "ardena_users.sql"),
                         [](const auto &info) { return QString(info.param).section('.', 0, 0).toStdString(); });

TEST(SqlDumpFormat, SchemaIsTheSameInBothDumps) {
    // Everything up to the data is the schema; the two dumps must not drift apart.
    auto schema = [](const char *name) {
        QFile f(sqlPath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray data = f.readAll();
        // The title line is skipped, since it differs between the two dumps.
        data = data.mid(data.indexOf('\n')); // own title line
        return data.left(data.indexOf("INSERT INTO"));
    };
    const QByteArray empty = schema("ardena_dump_empty.sql");
    const QByteArray demo = schema("ardena_dump_demo.sql");
    // Only the text before the last ENGINE=InnoDB is compared; what follows it, up to the first
    // INSERT, may differ.
    EXPECT_EQ(empty.left(empty.lastIndexOf("ENGINE=InnoDB")), demo.left(demo.lastIndexOf("ENGINE=InnoDB")));
    EXPECT_EQ(empty.count("CREATE TABLE"), 17);
    EXPECT_EQ(empty.count("ENGINE=InnoDB DEFAULT CHARSET=latin1"), 17);
}

} // namespace
