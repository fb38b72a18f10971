// ardena_db_import: loads a dump and the accounts into a test server, as the fixture does.
#include "common/db/Error.h"
#include "tests/support/TestDatabase.h"

#include <QString>
#include <cstdio>
#include <cstring>

// Exits with 2 on wrong use, 1 when the reset throws db::Error, and 0 on success. The fourth
// argument must be exactly "demo" or "empty".
int main(int argc, char **argv) {
    if (argc != 5 || (std::strcmp(argv[4], "demo") != 0 && std::strcmp(argv[4], "empty") != 0)) {
        std::fprintf(stderr, "usage: %s <host> <root password> <sql folder> demo|empty\n", argv[0]);
        return 2;
    }
    try {
        // Host, root password and sql folder come from the arguments, so the environment is not
        // read.
        test::TestDatabase::reset(std::strcmp(argv[4], "demo") == 0 ? test::Dump::Demo : test::Dump::Empty,
                                  QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
