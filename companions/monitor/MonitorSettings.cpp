// MonitorSettings: the monitor's keys of the settings file.
#include "companions/monitor/MonitorSettings.h"

#include "common/IniFile.h"
#include "common/StandardTapiPassword.h"
#include "common/StoredNumber.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace monitor {

namespace {
// The section of every key that goes through read and write; SqlServer and LocalLinePassword read
// section "ardena" directly.
const QString ownSection = QStringLiteral("ar-monitor");
} // namespace

QString MonitorSettings::read(const QString &key, const QString &defaultValue) const
{
    return ReadIniValue(iniFile_, ownSection, key, defaultValue);
}

bool MonitorSettings::write(const QString &key, const std::optional<QString> &value) const
{
    return WriteIniValue(iniFile_, ownSection, key, value);
}

int MonitorSettings::Top() const
{
    // Reads key PosX; a missing or non-numeric value gives 105, and a fraction rounds to the
    // nearest whole, so 104.6 gives 105.
    return int(std::lround(StoredNumber(read(QStringLiteral("PosX"), QStringLiteral("105"))).value_or(105)));
}

int MonitorSettings::Left() const
{
    // Reads key PosY, with the same fallback and rounding as Top.
    return int(std::lround(StoredNumber(read(QStringLiteral("PosY"), QStringLiteral("105"))).value_or(105)));
}

// PosX takes topTwips and PosY takes leftTwips, the same keys that Top and Left read back.
void MonitorSettings::SavePosition(int topTwips, int leftTwips) const
{
    // Both or neither: a place half written would be one never shown.
    if (write(QStringLiteral("PosX"), QString::number(topTwips)))
        (void)write(QStringLiteral("PosY"), QString::number(leftTwips));
}

QString MonitorSettings::SqlServer() const
{
    // Empty when the key is missing.
    return ReadIniValue(iniFile_, QStringLiteral("ardena"), QStringLiteral("SQLServer"), QString());
}

QString MonitorSettings::TapiUser() const
{
    return read(QStringLiteral("TAPIUser"), QStringLiteral("ardenamonitor"));
}

QString MonitorSettings::TapiPassword() const
{
    return read(QStringLiteral("TAPIPass"), StandardTapiPassword());
}

QString MonitorSettings::LocalLinePassword() const
{
    // The same key name as TapiPassword, but read from section "ardena" instead of the monitor's
    // own.
    return ReadIniValue(iniFile_, QStringLiteral("ardena"), QStringLiteral("TAPIPass"), StandardTapiPassword());
}

int MonitorSettings::LinesPerColumn() const
{
    const std::optional<double> value = StoredNumber(read(QStringLiteral("LinesPerCol"), QStringLiteral("10")));
    // A value below 1 or above the short range gives 10; a fraction is cut off, so 7.9 gives 7.
    if (!value || *value < 1 || *value > std::numeric_limits<short>::max())
        return 10;
    return int(*value);
}

QString MonitorSettings::AlternativeName(const QString &normalisedNumber, const QString &defaultName) const
{
    // The number goes inside the parentheses of the key, so number 201 reads
    // "AlternativeName(201)".
    return read(QStringLiteral("AlternativeName(") + normalisedNumber + ')', defaultName);
}

bool MonitorSettings::OnTop() const
{
    // Only the text 1, after trimming blanks, counts as on; "true" or "2" give false.
    return read(QStringLiteral("OnTop"), QStringLiteral("0")).trimmed() == QLatin1String("1");
}

int MonitorSettings::Transparency() const
{
    const double value = StoredNumber(read(QStringLiteral("Transparency"), QStringLiteral("230"))).value_or(230);
    // Below the slider's range the window would all but vanish.
    return int(std::clamp(value, 100.0, 255.0));
}

bool MonitorSettings::Save(int linesPerColumn, const QStringList &numbers, const QStringList &names, bool onTop,
                           int transparency) const
{
    // Lines per column goes first; when it fails, nothing else is written.
    if (!write(QStringLiteral("LinesPerCol"), QString::number(linesPerColumn)))
        return false;
    // Names outside ASCII first, then the others, removals last: a UTF-8
    // file without a mark stays UTF-8 only while it holds text outside ASCII,
    // so it must never pass through a state of ASCII alone on the way.
    enum Pass { Wide, Ascii, Removal };
    // A name is Removal when empty, Wide when any UTF-16 unit is at or above 0x80, and Ascii
    // otherwise: "Müller" is Wide, "Desk" is Ascii.
    const auto passOf = [](const QString &name) {
        if (name.isEmpty())
            return Removal;
        for (const QChar c : name)
            if (c.unicode() >= 0x80)
                return Wide;
        return Ascii;
    };
    // Three passes over the same lists; each key is written in exactly one of them, the pass its
    // name belongs to.
    for (const Pass pass : {Wide, Ascii, Removal})
        for (int k = 0; k < numbers.size(); ++k) {
            const QString key = QStringLiteral("AlternativeName(") + numbers[k] + ')';
            // When names is shorter than numbers, a missing name reads as empty, so that number's
            // key is removed.
            const QString name = names.value(k);
            if (passOf(name) == pass &&
                !write(key, pass == Removal ? std::nullopt : std::optional<QString>(name)))
                return false;
        }
    // The && stops at the first failure, so Transparency is not written when OnTop fails.
    return write(QStringLiteral("OnTop"), onTop ? QStringLiteral("1") : QStringLiteral("0")) &&
           write(QStringLiteral("Transparency"), QString::number(transparency));
}

std::optional<int> ParseLinesPerColumn(const QString &text)
{
    bool ok = false;
    // The user's number format is tried first, so a decimal comma is read where the locale uses
    // one; the C format is the fallback.
    double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = text.trimmed().toDouble(&ok);
    // Infinity and NaN count as no number.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double whole = std::floor(value);
    // A value that floors outside the int range gives nothing, so the conversion below cannot
    // overflow.
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(whole);
}

} // namespace monitor
