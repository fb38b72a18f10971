// modDeklaration: the call desk's process-wide state, set by the start-up.
#pragma once

#include "common/db/Connection.h"
#include "common/db/Recordset.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// Goes into every globallogs row.
inline const QString appVersion = QStringLiteral("v2.24c");

extern QString iniFilePath;
extern QString sqlServerHost;
extern QString currentUserName;
extern QString currentUserInitials;
extern QString localComputerName;

// The desk's one connection (the process's default connection) and its
// three recordsets: dbRecordset for general use, dbRecordset2 for queries
// made while the first is open, dbRecordset3 for the global log and the
// template look-ups.
inline db::Connection &dbConnection = db::Connection::Default();
extern db::Recordset dbRecordset;
extern db::Recordset dbRecordset2;
extern db::Recordset dbRecordset3;

// clientMSN[i]: the MSN of entry i of the client list; languageIDs[i]: the
// LangID of entry i of the language list.
extern std::vector<QString> clientMSN;
extern std::vector<std::int16_t> languageIDs;
extern std::int16_t lastLanguageIndex;

extern QDateTime callStartTime;
extern bool subtitleBusy;
extern bool programEnding;
