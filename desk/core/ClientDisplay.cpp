// ClientDisplay: what the call window shows of one client and of one language, read from the database.
#include "desk/core/ClientDisplay.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"

#include <algorithm>

namespace {

QString field(const db::Recordset &rs, const char *name)
{
    return rs.Fields(QString::fromLatin1(name)).Value();
}

// Gives the fallback whenever the text is not a whole number, for example an empty field or "x".
int intField(const db::Recordset &rs, const char *name, int fallback)
{
    bool ok = false;
    const int value = field(rs, name).toInt(&ok);
    return ok ? value : fallback;
}

// The leading digits of a text as a number, as the greeting's size is read.
int leadingNumber(QStringView text)
{
    // Stops at the first character that is not a digit, so "1x" gives 1, and a text that does not
    // start with a digit gives 0.
    int value = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

// One query for the four message types: rows come in the table's order
// within the MSN, as each type's own query would return them.
void readRecipients(db::Connection &connection, const QString &msn, ClientDisplay &out)
{
    bool printSeen = false;
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `msn_address` where msn=?"), connection, {msn});
    for (; !rs.Eof(); rs.MoveNext()) {
        // A MessageType that is not a number becomes -1 and matches neither branch, so that row is
        // skipped.
        const int type = intField(rs, "MessageType", -1);
        // Only the exact text "1" counts as selected.
        const bool selected = field(rs, "Selected") == u"1";
        if (type >= 0 && type < 3) {
            out.recipients[type].push_back({field(rs, "Address"), field(rs, "Name"), selected});
        } else if (type == 3 && !printSeen) {
            printSeen = true;   // print follows the first row of its type
            out.printSelected = selected;
        }
    }
}

// Every button reads the first row of its number; numbers without a row
// (or with an empty caption) show as "Button n", disabled.
std::array<ClientButton, 12> readButtons(db::Connection &connection, const QString &msn)
{
    std::array<ClientButton, 12> out;
    // A number is marked as seen before its caption is checked, so a later row for the same
    // ButtonNr is ignored even when the first row had an empty caption.
    std::array<bool, 12> seen{};
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `msn_button` where MSN=?"), connection, {msn});
    for (; !rs.Eof(); rs.MoveNext()) {
        const int nr = intField(rs, "ButtonNr", -1);
        if (nr < 0 || nr >= 12 || seen[nr])
            continue;
        seen[nr] = true;
        const QString caption = field(rs, "ButtonCaption");
        if (caption.isEmpty())
            continue;
        const int action = intField(rs, "ButtonAction", 0);
        // The picture keeps only actions 1 to 4, while action keeps the raw value: action 7 gives
        // picture 0 and action 7.
        out[nr] = {caption, true, action >= 1 && action <= 4 ? action : 0, action};
    }
    // A button that no usable row enabled is numbered from 1, so index 0 shows as "Button 1".
    for (int nr = 0; nr < 12; ++nr) {
        if (!out[nr].enabled)
            out[nr] = {QStringLiteral("Button %1").arg(nr + 1), false, 0, 0};
    }
    return out;
}

} // namespace

Greeting SplitGreeting(const QString &greetingMsg)
{
    if (!greetingMsg.startsWith(QStringLiteral("$S")))
        return {greetingMsg, 24};
    // Only the two characters after the prefix are read: "$S18Hi" gives 18 and "Hi", "$S123" gives
    // 12 and "3", and "$S" alone gives 0, which becomes 24 with an empty text.
    const int size = leadingNumber(QStringView(greetingMsg).mid(2, 2));
    return {greetingMsg.mid(4), size > 0 ? size : 24};
}

int TypeBoxState(const std::vector<bool> &ticks)
{
    const auto ticked = std::count(ticks.begin(), ticks.end(), true);
    if (ticked == 0)
        return 0;
    // With 3 ticks, all 3 ticked gives 1 and 1 ticked gives 2; an empty list has 0 ticked and
    // gives 0.
    return ticked == static_cast<std::ptrdiff_t>(ticks.size()) ? 1 : 2;
}

int AnswerIndex(int stored, int entryCount)
{
    // Stored 2 with 2 entries gives -1; -1 stays -1.
    return stored > -1 && stored < entryCount ? stored : -1;
}

ClientDisplay LoadClientDisplay(db::Connection &connection, const QString &msn)
{
    ClientDisplay out;
    out.msn = msn;
    // readRecipients and readButtons below select no database of their own, so they rely on this
    // choice of ardena_client.
    connection.SelectDB(QStringLiteral("ardena_client"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `msn_data` where msn=?"), connection, {msn});
    out.found = !rs.Eof();
    out.greeting = SplitGreeting(field(rs, "GreetingMsg"));
    out.impInfo = field(rs, "ImpInfo");
    out.info = field(rs, "Info");
    out.companyName = field(rs, "CompanyName");
    // StdLanguage falls back to 0, and the two std answers fall back to -1, the same value
    // AnswerIndex gives when nothing is preselected.
    out.stdLanguage = intField(rs, "StdLanguage", 0);
    out.stdYouveBeen = intField(rs, "StdYouveBeen", -1);
    out.stdTheCaller = intField(rs, "StdTheCaller", -1);
    out.stdCallerInfos = field(rs, "StdCallerInfos");
    readRecipients(connection, msn, out);
    out.buttons = readButtons(connection, msn);
    return out;
}

LanguageDisplay LoadLanguageDisplay(db::Connection &connection, int langId)
{
    LanguageDisplay out;
    connection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `languages` where LangID=?"), connection, {langId});
    out.youveBeenCaption = field(rs, "YouveBeen");
    out.theCallerCaption = field(rs, "TheCaller");
    // The lambda reopens rs for each choice table, so both captions are read from the language row
    // first.
    const auto choices = [&](const QString &table) {
        QStringList list;
        // The table name is put into the text because placeholders bind only values; only the two
        // fixed names below are passed.
        rs.Open(QStringLiteral("select * from `%1` where LangID=? order by EntryID").arg(table), connection,
            {langId});
        for (; !rs.Eof(); rs.MoveNext())
            list << field(rs, "TextDisplay");
        return list;
    };
    out.youveBeenChoices = choices(QStringLiteral("selection_youvebeen"));
    out.theCallerChoices = choices(QStringLiteral("selection_thecaller"));
    return out;
}
