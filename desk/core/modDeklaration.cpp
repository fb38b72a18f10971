// modDeklaration: the call desk's process-wide state, set by the start-up.
#include "desk/core/modDeklaration.h"

QString iniFilePath;
QString sqlServerHost;
QString currentUserName;
QString currentUserInitials;
QString localComputerName;

db::Recordset dbRecordset;
db::Recordset dbRecordset2;
db::Recordset dbRecordset3;

std::vector<QString> clientMSN;
std::vector<std::int16_t> languageIDs;
std::int16_t lastLanguageIndex = -1;

QDateTime callStartTime;
bool subtitleBusy = false;
bool programEnding = false;
