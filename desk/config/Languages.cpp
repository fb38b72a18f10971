// Languages: the languages table as the language dialog lists, adds, deletes and edits it.
#include "desk/config/Languages.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/Transaction.h"
#include "desk/core/GlobalLog.h"

namespace {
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

std::optional<LanguageTexts> LoadLanguage(db::Connection &connection, int langID)
{
    connection.SelectDB(masterDatabase);
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `languages` where LangID=?"), connection, {langID});
    if (rs.Eof())
        return std::nullopt;
    return LanguageTexts{rs.Fields(QStringLiteral("LangShort")).Value(), rs.Fields(QStringLiteral("YouveBeen")).Value(),
                         rs.Fields(QStringLiteral("TheCaller")).Value()};
}

LanguageTexts NewLanguageTexts(const QString &name)
{
    return {name.left(2).toUpper(), QStringLiteral("You've been..."), QStringLiteral("The caller...")};
}

int AddLanguage(db::Connection &connection, const QString &name)
{
    const LanguageTexts texts = NewLanguageTexts(name);
    connection.SelectDB(masterDatabase);
    connection.Execute(
        QStringLiteral("insert into `languages` (LangName, LangShort, YouveBeen, TheCaller) values (?, ?, ?, ?)"),
        {name, texts.langShort, texts.youveBeen, texts.theCaller});
    const int langID = int(connection.InsertId());
    WriteGlobalLog(QStringLiteral("added language ") + name, LogNotice, QString(), QString());
    return langID;
}

bool DeleteLanguage(db::Connection &connection, int langID, const QString &listText)
{
    connection.SelectDB(masterDatabase);
    if (connection.Execute(QStringLiteral("delete from `languages` where LangID=?"), {langID}) == 0)
        return false;
    WriteGlobalLog(QStringLiteral("deleted language ") + listText, LogNotice, QString(), QString());
    return true;
}

bool SaveLanguage(db::Connection &connection, int langID, const LanguageTexts &texts, const QString &listText)
{
    connection.SelectDB(masterDatabase);
    {
        // An update that matches its row but changes nothing counts no rows:
        // whether the row is there is asked under a lock held to the commit.
        db::Transaction transaction(connection);
        db::Recordset rs;
        rs.Open(QStringLiteral("select LangID from `languages` where LangID=? for update"), connection, {langID});
        if (rs.Eof())
            return false;
        rs.Close();
        connection.Execute(
            QStringLiteral("update `languages` set LangShort=?, YouveBeen=?, TheCaller=? where LangID=?"),
            {texts.langShort, texts.youveBeen, texts.theCaller, langID});
        transaction.Commit();
    }
    WriteGlobalLog(QStringLiteral("changed language settings for ") + listText, LogNotice, QString(), QString());
    return true;
}
