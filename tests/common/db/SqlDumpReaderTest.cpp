// Tests of db::SqlDumpReader: how the first-run set-up cuts a dump into statements.
#include "common/db/SqlDumpReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each statement is its lines, each followed by one blank.
struct DumpCase {
    const char *name;
    QByteArray text;
    // The statements in the order Next gives them out, each with its joining blanks kept.
    std::vector<QByteArray> statements;
    // The count FileLineCount gives: every CR counts, alone or before an LF, while an LF on its
    // own ends no line, so an LF-only file counts 0.
    qint64 lineCount;
};

// Gathers every statement until Next returns false; a file that fails to open fails the
// expectation yet still returns what was read.
std::vector<QByteArray> readAll(const QString &path) {
    db::SqlDumpReader reader(path);
    EXPECT_TRUE(reader.IsOpen());
    std::vector<QByteArray> out;
    QByteArray s;
    while (reader.Next(s))
        out.push_back(s);
    return out;
}

// Lets gtest name a failing case by its name instead of printing its bytes.
void PrintTo(const DumpCase &c, std::ostream *os) { *os << c.name; }

class SqlDumpReaderTest : public testing::TestWithParam<DumpCase> {};

TEST_P(SqlDumpReaderTest, CutsStatements) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dump.sql");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().text);
    f.close();
    EXPECT_EQ(readAll(path), GetParam().statements);
    EXPECT_EQ(db::SqlDumpReader::FileLineCount(path), GetParam().lineCount);
}

// Traced example: in the first case CRLF ends three lines, each gets one blank, and the ';' that
// ends the third closes the statement, so "CREATE TABLE t (", "  a int" and ");" join into "CREATE
// TABLE t (   a int ); ".
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlDumpReaderTest,
    testing::Values(
        DumpCase{"crlf-lines-joined-with-blank", "CREATE TABLE t (\r\n  a int\r\n);\r\nUSE x;\r\n",
                 {"CREATE TABLE t (   a int ); ", "USE x; "}, 4},
        DumpCase{"cr-alone-ends-line", "A;\rB;\r", {"A; ", "B; "}, 2},
        DumpCase{"comments-and-empty-lines-skipped", "-- head\r\n\r\nA\r\n-- inside\r\nB;\r\n",
                 {"A B; "}, 5},
        DumpCase{"comment-ending-in-semicolon-ends-statement", "A\r\n-- note;\r\nB;\r\n", {"A ", "B; "}, 3},
        DumpCase{"blank-after-semicolon-joins-next", "A; \r\nB;\r\n", {"A;  B; "}, 2},
        DumpCase{"lone-lf-is-one-line", "A;\nB;\n", {"A;\nB;\n "}, 0},
        DumpCase{"lf-file-starting-with-comment-runs-nothing", "-- x\nA;\n", {""}, 0},
        DumpCase{"trailing-empty-line-gives-empty-statement", "A;\r\n\r\n", {"A; ", ""}, 2},
        DumpCase{"last-line-without-line-end", "A;\r\nB;", {"A; ", "B; "}, 1},
        DumpCase{"empty-file", "", {}, 0}),
    [](const auto &info) {
        // gtest allows no '-' in a test name, so each one becomes '_'.
        std::string n = info.param.name;
        for (char &c : n)
            if (c == '-')
                c = '_';
        return n;
    });

// A missing file gives no statements and a line count of 0; neither call throws.
TEST(SqlDumpReader, MissingFileIsNotOpen) {
    db::SqlDumpReader reader("/nonexistent/dump.sql");
    EXPECT_FALSE(reader.IsOpen());
    QByteArray s;
    EXPECT_FALSE(reader.Next(s));
    EXPECT_EQ(db::SqlDumpReader::FileLineCount("/nonexistent/dump.sql"), 0);
}

} // namespace
