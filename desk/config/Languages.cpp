// Languages: the languages table as the language dialog lists, adds, deletes and edits it.
#include "desk/config/Languages.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "desk/core/GlobalLog.h"

namespace {
// Every function in this file selects this database before its first statement.
const QString masterDatabase = QStringLiteral("ardena_master");
}

std::vector<LanguageListEntry> LoadLanguageList(db::Connection &connection)
{
    connection.SelectDB(masterDatabase);
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `languages`"), connection);
    std::vector<LanguageListEntry> list;
    for (; !rs.Eof(); rs.MoveNext())
        list.push_back({rs.Fields(QStringLiteral("LangID")).Value().toInt(), rs.Fields(QStringLiteral("LangName")).Value()});
    return list;
}

std::optional<LanguageTexts> LoadLanguage(db::Connection &connection, int langID, RowTexts *stored)
{
    connection.SelectDB(masterDatabase);
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `languages` where LangID=?"), connection, {langID});
    // Filled before the Eof check, so a gone language leaves stored empty.
    if (stored)
        *stored = RowTextsOf(rs);
    if (rs.Eof())
        return std::nullopt;
    return LanguageTexts{rs.Fields(QStringLiteral("LangShort")).Value(), rs.Fields(QStringLiteral("YouveBeen")).Value(),
                         rs.Fields(QStringLiteral("TheCaller")).Value()};
}

LanguageTexts NewLanguageTexts(const QString &name)
{
    // Example: "german" gives "GE"; a one-character name gives that one character in upper case,
    // and an empty name gives an empty short name.
    return {name.left(2).toUpper(), QStringLiteral("You've been..."), QStringLiteral("The caller...")};
}

int AddLanguage(db::Connection &connection, const QString &name)
{
    const LanguageTexts texts = NewLanguageTexts(name);
    connection.SelectDB(masterDatabase);
    connection.Execute(
        QStringLiteral("insert into `languages` (LangName, LangShort, YouveBeen, TheCaller) values (?, ?, ?, ?)"),
        {name, texts.langShort, texts.youveBeen, texts.theCaller});
    // The ID is taken right after the insert, before WriteGlobalLog runs.
    const int langID = int(connection.InsertId());
    WriteGlobalLog(QStringLiteral("added language ") + name, LogNotice, QString(), QString());
    return langID;
}

bool DeleteLanguage(db::Connection &connection, int langID, const QString &listText)
{
    connection.SelectDB(masterDatabase);
    // Execute returns the number of rows affected: 0 means another desk already deleted the
    // language, so nothing is logged.
    if (connection.Execute(QStringLiteral("delete from `languages` where LangID=?"), {langID}) == 0)
        return false;
    WriteGlobalLog(QStringLiteral("deleted language ") + listText, LogNotice, QString(), QString());
    return true;
}

SaveResult SaveLanguage(db::Connection &connection, int langID, const LanguageTexts &shown, const LanguageTexts &edited,
                        const RowTexts &loaded, const QString &listText, bool overwrite)
{
    connection.SelectDB(masterDatabase);
    // The column names are matched by position with the question names "short name", "\"You've
    // been\"" and "\"The caller\"".
    const SaveResult result = SaveColumnEdits(
        connection, {QStringLiteral("languages"), QStringLiteral("LangID=?"), {langID}},
        ColumnEdits({QStringLiteral("LangShort"), QStringLiteral("YouveBeen"), QStringLiteral("TheCaller")},
                    {QStringLiteral("short name"), QStringLiteral("\"You've been\""), QStringLiteral("\"The caller\"")},
                    {shown.langShort, shown.youveBeen, shown.theCaller},
                    {edited.langShort, edited.youveBeen, edited.theCaller}, loaded),
        overwrite);
    // Only a save that actually updated the row logs anything: a Saved result without changes, as
    // well as Gone and Changed, logs nothing.
    if (result.wrote)
        WriteGlobalLog(QStringLiteral("changed language settings for ") + listText, LogNotice, QString(), QString());
    return result;
}
