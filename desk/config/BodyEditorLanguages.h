// BodyEditorLanguages: the language table of the message designer's editors (names and LangIDs in list order).
#pragma once

#include <QString>

#include <vector>

namespace db {
class Connection;
}

struct EditorLanguage {
    QString name; // LangName, as the language list shows it
    int langId = 0;
};

// The table holds positions 0 to 100; later languages are not listed.
inline constexpr std::size_t kEditorLanguageLimit = 101;

// Every `languages` row in the server's order, up to the limit. Leaves
// ardena_master selected.
std::vector<EditorLanguage> LoadEditorLanguages(db::Connection &connection);
// True when the language is still in `languages` (another desk may have
// deleted it); within a transaction its row then stays until the end of it,
// so that what the editor stores for it can be reached. Selects ardena_master.
bool LockEditorLanguage(db::Connection &connection, int langId);
