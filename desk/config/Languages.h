// Languages: the languages table as the language dialog lists, adds, deletes and edits it.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace db {
class Connection;
}

struct LanguageListEntry {
    int langID = 0;
    QString langName;
};

// What the dialog edits of a language.
struct LanguageTexts {
    QString langShort;
    QString youveBeen;
    QString theCaller;
};

// Each function makes ardena_master the current database of the connection
// first; those that log leave ardena_user current (the global log's).

// Every language in the server's order.
std::vector<LanguageListEntry> LoadLanguageList(db::Connection &connection);
// The texts of the language, or nothing when its row is gone.
std::optional<LanguageTexts> LoadLanguage(db::Connection &connection, int langID);
// What a new language starts with: the first two characters of its name in
// upper case as short name, and the two default captions.
LanguageTexts NewLanguageTexts(const QString &name);
// Adds the language with NewLanguageTexts, logs it and gives its LangID.
int AddLanguage(db::Connection &connection, const QString &name);
// Deletes only the languages row (templates and lists of the LangID stay) and
// logs listText; false when the row was gone already, and nothing is logged.
bool DeleteLanguage(db::Connection &connection, int langID, const QString &listText);
// Writes the three texts and logs listText; false when the row is gone, and
// nothing is written or logged.
bool SaveLanguage(db::Connection &connection, int langID, const LanguageTexts &texts, const QString &listText);
