// CompanionSettings: where a companion program started in a test finds its peers: the settings file names the
// test database, and the database names the fake telephony server.
#pragma once

#include "common/IniFile.h"
#include "common/db/Connection.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QString>

#include <string>

namespace test {

// A fresh demo database whose settings name the telephony server at ctiAddress, and a settings file naming it.
inline void PointCompanionsAt(const TempAppData &appData, const std::string &ctiAddress)
{
    TestDatabase::reset();
    db::Connection root;
    TestDatabase::connectRoot(root, QStringLiteral("ardena_master"));
    root.Execute(QStringLiteral("update `settings` set TAPIServer=?"), {QString::fromStdString(ctiAddress)});
    QDir().mkpath(appData.path() + QStringLiteral("/Ardena II"));
    WriteIniValue(appData.iniPath(), "ardena", "SQLServer", TestDatabase::host());
}

} // namespace test
