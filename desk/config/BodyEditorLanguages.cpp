// BodyEditorLanguages: the language table of the message designer's editors (names and LangIDs in list order).
#include "desk/config/BodyEditorLanguages.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"

std::vector<EditorLanguage> LoadEditorLanguages(db::Connection &connection)
{
    // The query names the table without a database, so the database is selected first.
    connection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `languages`"), connection);
    std::vector<EditorLanguage> languages;
    // The loop stops at kEditorLanguageLimit rows even when the table holds more.
    for (; !rs.Eof() && languages.size() < kEditorLanguageLimit; rs.MoveNext())
        languages.push_back({rs.Fields(QStringLiteral("LangName")).Value(), rs.Fields(QStringLiteral("LangID")).Value().toInt()});
    return languages;
}

bool LockEditorLanguage(db::Connection &connection, int langId)
{
    connection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    // A shared lock keeps another transaction from deleting or changing the row until this one
    // ends, while other readers may still read and lock it.
    rs.Open(QStringLiteral("select LangID from `languages` where LangID=? lock in share mode"), connection, {langId});
    return !rs.Eof();
}
