// The real monitor and its settings file as users write it: names from a Linux editor (UTF-8 without a mark) show
// as typed and the file is written back in its own form, byte for byte but for what changed; a Windows-1252 file
// refuses typed text it cannot carry, naming the file and the characters, and nothing is written.
#include "tests/companions/monitor/MonitorProgram.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <vector>

namespace {

// Letters off the keymap get spare keys of their own while a test types them. xdotool's own remapping gives its
// key back at once, and a loaded program that reads the map after that takes another letter or none.
class SpareKeys {
public:
    explicit SpareKeys(const QString &text)
    {
        std::vector<int> spare;
        const QRegularExpression unmapped(QStringLiteral("^keycode\\s+(\\d+)\\s*=\\s*$"));
        for (const QString &line :
             test::commandOutput(QStringLiteral("xmodmap"), {QStringLiteral("-pke")}).split(u'\n')) {
            const QRegularExpressionMatch m = unmapped.match(line);
            if (m.hasMatch() && m.captured(1).toInt() > 8)
                spare.push_back(m.captured(1).toInt());
        }
        QList<char32_t> done;
        for (const char32_t c : text.toUcs4()) {
            if (c < 0x80 || done.contains(c))
                continue;
            const QString keysym = QStringLiteral("U%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            if (m_keys.size() == spare.size() || !map(spare[m_keys.size()], keysym)) {
                m_ok = false;
                return;
            }
            m_keys.push_back(spare[m_keys.size()]);
            done.append(c);
        }
    }
    ~SpareKeys()
    {
        for (const int key : m_keys)
            map(key, QString());
    }
    bool ok() const { return m_ok; }

private:
    static bool map(int key, const QString &keysym)
    {
        const QString line = QStringLiteral("keycode %1 = %2 %2").arg(key).arg(keysym);
        return QProcess::execute(QStringLiteral("xmodmap"), {QStringLiteral("-e"), line.trimmed()}) == 0;
    }

    std::vector<int> m_keys;
    bool m_ok = true;
};

class MonitorSettingsFile : public test::MonitorProgram {
protected:
    void writeIni(const QByteArray &bytes)
    {
        QFile f(appData.iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray iniBytes() const
    {
        QFile f(appData.iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray boxes() const
    {
        QFile f(appData.path() + QStringLiteral("/boxes.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString activeWindow() const
    {
        return test::commandOutput(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed();
    }
    static bool keys(const QStringList &words) { return xdotool(QStringList{QStringLiteral("key")} + words); }

    // The lines of the fake server: "100" in the grid's first row, "20" in its second.
    const QByteArray sqlServer = "SQLServer=" + test::TestDatabase::host().toLatin1();
};

// Lines per column changed to 8 in the dialog and saved: only that value changes (OnTop and Transparency, missing
// before, are added); the names, the LF line ends and the rest stay as they were.
TEST_F(MonitorSettingsFile, Utf8WithoutMarkShowsItsNamesAndIsWrittenBackAsItWas)
{
    const QByteArray before = "[ardena]\n" + sqlServer +
                              "\n\n[ar-monitor]\nPosX=1500\nPosY=1200\nAlternativeName(100)=Empfang S\xc3\xbc" "d\n"
                              "AlternativeName(20)=\xd0\x9e\xd1\x84\xd0\xb8\xd1\x81\nLinesPerCol=10\n";
    writeIni(before);
    ASSERT_FALSE(start().isEmpty()) << "no framed monitor window";
    EXPECT_TRUE(test::frameShownAt(QPoint(80, 100), QStringLiteral("monitor-utf8-names")));
    const auto settings = openSettings();
    ASSERT_TRUE(settings) << "no settings dialog";
    // txtLinesPerCol at 2160, 240 twips, cmdSave at 3360, 4080.
    ASSERT_TRUE(clickAt(settings->second, 144 + 20, 16 + 9));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+a"), QStringLiteral("8")}));
    test::frameShownAt(settings->second.frameTopLeft(), QStringLiteral("monitor-utf8-settings"), 3000);
    ASSERT_TRUE(clickAt(settings->second, 224 + 40, 272 + 12));
    ASSERT_TRUE(test::waitUntil([&] { return !test::frameTopLeft(settings->first); }, 60000))
        << "Save did not close the dialog";
    ASSERT_TRUE(end());
    QByteArray expected = before;
    expected.replace("LinesPerCol=10\n", "LinesPerCol=8\nOnTop=0\nTransparency=230\n");
    EXPECT_EQ(iniBytes(), expected);
}

// "родаж Süd €" typed as the name of line 100 in a Windows-1252 file ("Süd" as byte FC): Save refuses with the
// file and the five Cyrillic letters named, the dialog stays open with the text, and the file is unchanged.
TEST_F(MonitorSettingsFile, Windows1252FileRefusesTextItCannotCarry)
{
    const QByteArray before = "[ardena]\r\n" + sqlServer +
                              "\r\n[ar-monitor]\r\nPosX=1500\r\nPosY=1200\r\nAlternativeName(100)=S\xfc" "d\r\n";
    writeIni(before);
    qputenv("ARDENA_MESSAGEBOX_LOG", QFile::encodeName(appData.path() + QStringLiteral("/boxes.txt")));
    const QString window = start();
    qunsetenv("ARDENA_MESSAGEBOX_LOG");
    ASSERT_FALSE(window.isEmpty()) << "no framed monitor window";
    const auto settings = openSettings();
    ASSERT_TRUE(settings) << "no settings dialog";
    const QString dialog = settings->first;
    // fgrAltNames at 120, 840 twips: the first row, in the name column (the line column is 100 pixels wide).
    ASSERT_TRUE(xdotool({"mousemove", QString::number(settings->second.client.x() + 8 + 160),
                         QString::number(settings->second.client.y() + 56 + 36), "click", "--repeat", "2", "1"}));
    QString inputBox;
    ASSERT_TRUE(test::waitUntil([&] {
        inputBox = activeWindow();
        return !inputBox.isEmpty() && inputBox != dialog && test::frameTopLeft(inputBox);
    }, 60000)) << "no input box";
    ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
    const QString typed = QString::fromUtf8("\xd1\x80\xd0\xbe\xd0\xb4\xd0\xb0\xd0\xb6 S\xc3\xbc" "d \xe2\x82\xac");
    {
        // Kept until the box has taken the keys: the program reads the map when it gets to them.
        const SpareKeys spareKeys(typed);
        ASSERT_TRUE(spareKeys.ok()) << "no spare keys for the letters off the keymap";
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"), typed}));
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
        ASSERT_TRUE(test::waitUntil([&] { return !test::frameTopLeft(inputBox); }, 60000)) << "the input box stayed";
    }
    ASSERT_TRUE(clickAt(settings->second, 224 + 40, 272 + 12));
    ASSERT_TRUE(test::waitUntil([&] { return !boxes().isEmpty(); }, 60000)) << "no message";
    EXPECT_EQ(QString::fromUtf8(boxes()),
              QStringLiteral("Ardena II Monitor\t") +
                  QString::fromUtf8("The settings file cannot store these characters: \xd1\x80 (U+0440), \xd0\xbe (U+043E), "
                                    "\xd0\xb4 (U+0434), \xd0\xb0 (U+0430), \xd0\xb6 (U+0436)\\r\\n") +
                  appData.iniPath() + QStringLiteral("\\r\\nPlease replace or remove them.\n")) << boxes().toStdString();
    EXPECT_TRUE(test::frameTopLeft(dialog)) << "the dialog closed";
    test::frameShownAt(settings->second.frameTopLeft(), QStringLiteral("monitor-refused-text-kept"), 3000);
    EXPECT_EQ(iniBytes(), before);
    // The close box discards the dialog; nothing was written.
    ASSERT_EQ(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), dialog}), 0);
    ASSERT_TRUE(test::waitUntil([&] { return !test::frameTopLeft(dialog); }, 60000));
    ASSERT_TRUE(end());
    EXPECT_EQ(iniBytes(), before);
}

} // namespace
