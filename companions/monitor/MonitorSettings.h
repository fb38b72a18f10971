// MonitorSettings: the monitor's keys of the settings file.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace monitor {

// Reads and writes section "ar-monitor" (and the keys of "ardena" the
// monitor needs) of one settings file.
class MonitorSettings {
public:
    explicit MonitorSettings(QString iniFile) : iniFile_(std::move(iniFile)) {}

    // Window edges in twips; 105 each when missing, and when not a number.
    int Top() const;
    int Left() const;
    void SavePosition(int topTwips, int leftTwips) const;

    QString SqlServer() const;
    // Logon of the monitor's own connection to the TAPI server: user and
    // password of section "ar-monitor". Never log or show the password.
    QString TapiUser() const;
    QString TapiPassword() const;
    // Password of the short logon under the computer's name: [ardena] TAPIPass.
    QString LocalLinePassword() const;

    // Lines per column; 10 when missing or below 1.
    int LinesPerColumn() const;
    // AlternativeName(n) for the normalised number n, or the default when the
    // key is missing (a present, empty key gives "").
    QString AlternativeName(const QString &normalisedNumber, const QString &defaultName) const;
    bool OnTop() const;
    // 230 when missing or no number; kept within the slider's 100 to 255.
    int Transparency() const;

    // The Save of the settings dialog. names[k] belongs to the normalised
    // number numbers[k]; an empty name removes its key. False when a key
    // could not be written; the keys after it are not tried.
    [[nodiscard]] bool Save(int linesPerColumn, const QStringList &numbers, const QStringList &names, bool onTop,
                            int transparency) const;

    const QString &IniFile() const { return iniFile_; }

private:
    QString read(const QString &key, const QString &defaultValue) const;
    [[nodiscard]] bool write(const QString &key, const std::optional<QString> &value) const;

    QString iniFile_;
};

// The text of the lines-per-column box as a whole number, cut down to the
// whole number at or below it in the user's number format (12.7 gives 12,
// -2.5 gives -3); nothing when the text is no number.
std::optional<int> ParseLinesPerColumn(const QString &text);

} // namespace monitor
