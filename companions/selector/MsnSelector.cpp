// MsnSelector: the selector's settings, its MSN buttons from the database and its starts of the desk.
#include "companions/selector/MsnSelector.h"

#include "common/IniFile.h"
#include "common/StoredNumber.h"
#include "common/db/Recordset.h"
#include "common/db/SharedUserPassword.h"

namespace selector {

namespace {
const QString ownSection = QStringLiteral("ar-selector");

double readTwips(const QString &iniFile, const QString &key)
{
    return StoredNumber(ReadIniValue(iniFile, ownSection, key, 0)).value_or(0);
}
} // namespace

MsnSelector::MsnSelector(QString iniFilePath, DeskStarter starter)
    : iniFilePath_(std::move(iniFilePath)), starter_(std::move(starter)), buttonMSN_(MsnSlots)
{
}

StoredEdges MsnSelector::ReadPosition() const
{
    return {readTwips(iniFilePath_, QStringLiteral("PosX")), readTwips(iniFilePath_, QStringLiteral("PosY"))};
}

void MsnSelector::SavePosition(int topTwips, int leftTwips) const
{
    // Both or neither: a place half written would be one never shown.
    if (WriteIniValue(iniFilePath_, ownSection, QStringLiteral("PosX"), QString::number(topTwips)))
        (void)WriteIniValue(iniFilePath_, ownSection, QStringLiteral("PosY"), QString::number(leftTwips));
}

MsnSelector::StartResult MsnSelector::Start()
{
    const QString host = ReadIniValue(iniFilePath_, QStringLiteral("ardena"), QStringLiteral("SQLServer"), QString());
    if (host.isEmpty())
        return StartResult::NoConfiguration;
    connection_.Open(host, QStringLiteral("ardena_user"), db::SharedUserPassword(iniFilePath_),
                     QStringLiteral("ardena_master"), 3306);
    db::Recordset rs;
    rs.Open(QStringLiteral("select * From `msn` order by msn"), connection_);
    // Rows past the last slot have no room and are never shown anyway.
    for (int i = 0; !rs.Eof() && i < MsnSlots; ++i) {
        buttonMSN_[i] = rs.Fields(QStringLiteral("msn")).Value();
        rs.MoveNext();
    }
    rs.Close();
    return StartResult::Ready;
}

ButtonFace MsnSelector::Face(int index) const
{
    const QString &msn = buttonMSN_.at(index);
    if (msn.isEmpty())
        return {QStringLiteral("---"), false};
    return {msn, true};
}

std::optional<StartFailure> MsnSelector::StartDeskFor(const QString &caption) const
{
    return starter_.Start({QStringLiteral("/forcecon"), caption});
}

std::optional<StartFailure> MsnSelector::StartDeskManual() const
{
    return starter_.Start({});
}

} // namespace selector
