// Settings row flags, the database password and the window position keys.
#include "desk/core/DeskSettings.h"

#include "common/IniFile.h"
#include "common/db/Recordset.h"
#include "common/db/SharedUserPassword.h"
#include "desk/core/DeskError.h"
#include "desk/core/modDeklaration.h"

namespace {
// Every key read or written here lives in this section of the settings file.
const QString section = QStringLiteral("ardena");
} // namespace

bool SettingIsOn(const QString &column)
{
    // The shared connection is switched to ardena_master, and it stays selected for whoever uses
    // dbConnection next.
    dbConnection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset settings;
    settings.Open(QStringLiteral("select * from `settings`"), dbConnection);
    // The column of the current row counts as on only when it reads exactly "1". Values such as
    // "true", " 1" or an empty field read as off.
    return settings.Fields(column).Value() == QLatin1String("1");
}

QString UserPassword(const QString &iniFile)
{
    return db::SharedUserPassword(iniFile);
}

double ReadEdgeTwips(const QString &iniFile, const QString &key, long long defaultValue)
{
    const QString text = ReadIniValue(iniFile, section, key, defaultValue);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw DeskError(TypeMismatch, QStringLiteral("Type mismatch"));
    return value;
}

void SaveWindowPosition(const QString &iniFile, int topTwips, int leftTwips)
{
    // Without a settings path nothing is written.
    if (iniFile.isEmpty())
        return;
    // Both or neither: a place half written would be one never shown.
    if (WriteIniValue(iniFile, section, QStringLiteral("PosX"), QString::number(topTwips)))
        (void)WriteIniValue(iniFile, section, QStringLiteral("PosY"), QString::number(leftTwips));
}
