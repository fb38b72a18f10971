// TempAppData: a fresh, empty APPDATA folder for one test, removed afterwards.
#include "tests/support/TempAppData.h"

namespace test {

TempAppData::TempAppData() : hadOld_(qEnvironmentVariableIsSet("APPDATA")), old_(qgetenv("APPDATA")) {
    qputenv("APPDATA", dir_.path().toLocal8Bit());
}

TempAppData::~TempAppData() {
    if (hadOld_)
        qputenv("APPDATA", old_);
    else
        qunsetenv("APPDATA");
}

} // namespace test
