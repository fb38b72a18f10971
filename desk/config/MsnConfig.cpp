// MsnConfig: reading one MSN's settings and the choice lists of the MSN configuration.
#include "desk/config/MsnConfig.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"

#include <algorithm>

namespace {

QString field(const db::Recordset &rs, const char *name)
{
    // The column name is given as a Latin-1 C string.
    return rs.Fields(QString::fromLatin1(name)).Value();
}

int intField(const db::Recordset &rs, const char *name, int fallback)
{
    bool ok = false;
    const int value = field(rs, name).toInt(&ok);
    // Unparsable text, including empty text, gives the fallback: "12" gives 12, while "" and "1x"
    // give the fallback.
    return ok ? value : fallback;
}

void readRecipients(db::Connection &connection, const QString &msn, MsnSettings &out)
{
    db::Recordset rs;
    // One query per recipient type 0 to 2, reusing one recordset; rows are added in server order,
    // and Selected counts only when it is exactly "1".
    for (int type = 0; type < MsnRecipientTypes; ++type) {
        rs.Open(QStringLiteral("select * from `msn_address` where MSN=? and MessageType=?"), connection,
            {msn, type});
        for (; !rs.Eof(); rs.MoveNext())
            out.recipients[type].push_back({field(rs, "Address"), field(rs, "Name"), field(rs, "Selected") == u"1"});
    }
    // Only the first Print row is looked at; with no row, printByDefault is false.
    rs.Open(QStringLiteral("select * from `msn_address` where MSN=? and MessageType=3"), connection, {msn});
    out.printByDefault = !rs.Eof() && field(rs, "Selected") == u"1";
}

void readButtons(db::Connection &connection, const QString &msn, MsnSettings &out)
{
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `msn_button` where MSN=?"), connection, {msn});
    // Buttons that have no row, or only rows that are skipped, keep their defaults: empty texts
    // and action 0.
    std::array<bool, MsnButtonCount> seen{};
    for (; !rs.Eof(); rs.MoveNext()) {
        const int nr = intField(rs, "ButtonNr", -1);
        if (nr < 0 || nr >= MsnButtonCount || seen[nr])
            continue; // the first row of a number counts, as a query per number would give
        seen[nr] = true;
        const int action = intField(rs, "ButtonAction", 0);
        // An action outside 0–4, including one that cannot be parsed, is stored as 0.
        out.buttons[nr] = {field(rs, "ButtonCaption"), action >= 0 && action < MsnButtonActions ? action : 0,
            field(rs, "ButtonLink"), field(rs, "ButtonParameters"), field(rs, "ButtonDirectory")};
    }
}

} // namespace

QStringList MsnSettingsTexts(const MsnSettings &s)
{
    // The order is the five MSN texts, then address and name of each recipient by type, then four
    // texts for each of the 12 buttons.
    QStringList texts{s.companyName, s.greetingMsg, s.impInfo, s.info, s.stdCallerInfos};
    for (const auto &recipients : s.recipients)
        for (const MsnRecipient &r : recipients)
            texts << r.address << r.name;
    for (const MsnButton &b : s.buttons)
        texts << b.caption << b.link << b.parameters << b.directory;
    return texts;
}

GreetingEditor SplitGreetingMsg(const QString &greetingMsg)
{
    // Example: "$S12Hello" gives sized, 12, "Hello"; "Hello" gives unsized, 0, "Hello" unchanged.
    if (!greetingMsg.startsWith(QStringLiteral("$S")))
        return {false, 0, greetingMsg};
    // Like a number read from the start of the two characters: "1x" is 1.
    int size = 0;
    for (QChar c : QStringView(greetingMsg).mid(2, 2)) {
        if (!c.isDigit())
            break;
        size = size * 10 + c.digitValue();
    }
    // mid(4) always drops the two size characters, digits or not: "$S1xHi" gives size 1 and text
    // "Hi"; "$S" alone gives size 0 and empty text.
    return {true, size, greetingMsg.mid(4)};
}

QString JoinGreetingMsg(bool sized, int size, const QString &text)
{
    if (!sized)
        return text;
    // The size is zero-padded to at least two digits: size 5 with "Hi" gives "$S05Hi".
    return QStringLiteral("$S") + QStringLiteral("%1").arg(size, 2, 10, QLatin1Char('0')) + text;
}

bool IsUsableNewMsn(QStringView msn)
{
    // Blanks, control characters and format characters are rejected; an empty text contains none
    // of them and gives true.
    return std::none_of(msn.begin(), msn.end(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

QString MsnListEntry(const QString &companyName, const QString &msn)
{
    return companyName + QStringLiteral(" [") + msn + QLatin1Char(']');
}

QStringList LoadMsnListEntries(db::Connection &connection, const std::vector<QString> &msns)
{
    connection.SelectDB(QStringLiteral("ardena_client"));
    QStringList entries;
    db::Recordset rs;
    for (const QString &msn : msns) {
        // The loop stops at the first empty MSN rather than skipping it, so the MSNs after it get
        // no entry.
        if (msn.isEmpty())
            break;
        rs.Open(QStringLiteral("select * from `msn_data` where MSN=?"), connection, {msn});
        // With no msn_data row the company name reads empty, giving an entry such as " [123]".
        entries << MsnListEntry(field(rs, "CompanyName"), msn);
    }
    return entries;
}

std::vector<CustomerChoice> LoadCustomerChoices(db::Connection &connection)
{
    connection.SelectDB(QStringLiteral("ardena_client"));
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM `customers` ORDER BY `DisplayName`"), connection);
    std::vector<CustomerChoice> out;
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({intField(rs, "ID", 0), field(rs, "DisplayName")});
    return out;
}

std::vector<LanguageChoice> LoadLanguageChoices(db::Connection &connection)
{
    connection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `languages`"), connection);
    std::vector<LanguageChoice> out;
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({intField(rs, "LangID", 0), field(rs, "LangName")});
    return out;
}

MsnSettings LoadMsnSettings(db::Connection &connection, const QString &msn)
{
    MsnSettings out;
    connection.SelectDB(QStringLiteral("ardena_client"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `msn_data` where MSN=?"), connection, {msn});
    // Without a row every field reads empty, which reads as 0 for the ids.
    out.companyName = field(rs, "CompanyName");
    out.greetingMsg = field(rs, "GreetingMsg");
    out.impInfo = field(rs, "ImpInfo");
    out.info = field(rs, "Info");
    out.customerId = intField(rs, "CustomerID", 0);
    out.stdLanguage = intField(rs, "StdLanguage", 0);
    // The two defaults fall back to -1 while the ids fall back to 0, so a missing row reads as
    // both defaults -1.
    out.stdYouveBeen = intField(rs, "StdYouveBeen", -1);
    out.stdTheCaller = intField(rs, "StdTheCaller", -1);
    out.stdCallerInfos = field(rs, "StdCallerInfos");
    rs.Close();
    readRecipients(connection, msn, out);
    readButtons(connection, msn, out);
    return out;
}

int CustomerIndex(const std::vector<CustomerChoice> &customers, int customerId)
{
    if (customers.empty())
        return -1;
    int index = 0;
    // The loop does not stop at a match, so the last one wins: ids {3, 5, 3} with 3 give 2; no
    // match gives 0.
    for (size_t i = 0; i < customers.size(); ++i)
        if (customers[i].id == customerId)
            index = int(i);
    return index;
}

QString MsnBoxText(const QString &stored)
{
    QString text = stored;
    // Only CR LF pairs become LF; a lone CR stays as it is.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString MsnStoredText(const QString &boxText)
{
    QString text = boxText;
    // CR LF is first reduced to LF so that existing pairs are not doubled: "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

int MsnStoredLength(QStringView boxText)
{
    // Each LF counts once more for its CR: "ab\ncd" is 5 characters plus 1, giving 6, the length
    // of "ab\r\ncd".
    return int(boxText.size() + boxText.count(QLatin1Char('\n')));
}
