// Languages: the languages table as the language dialog lists, adds, deletes and edits it.
#pragma once

#include "desk/config/EditCheck.h"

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
// The texts of the language, or nothing when its row is gone. stored, when
// given, takes the row's columns as stored.
std::optional<LanguageTexts> LoadLanguage(db::Connection &connection, int langID, RowTexts *stored = nullptr);
// What a new language starts with: the first two characters of its name in
// upper case as short name, and the two default captions.
LanguageTexts NewLanguageTexts(const QString &name);
// Adds the language with NewLanguageTexts, logs it and gives its LangID.
int AddLanguage(db::Connection &connection, const QString &name);
// Deletes only the languages row (templates and lists of the LangID stay) and
// logs listText; false when the row was gone already, and nothing is logged.
bool DeleteLanguage(db::Connection &connection, int langID, const QString &listText);
// Writes the texts whose value differs between shown (the boxes right after
// loading) and edited, asking first (Changed) when another desk changed one
// of them since loaded; logs listText when it wrote any. Gone when the row
// is gone: nothing is written or logged.
SaveResult SaveLanguage(db::Connection &connection, int langID, const LanguageTexts &shown, const LanguageTexts &edited,
                        const RowTexts &loaded, const QString &listText, bool overwrite = false);
