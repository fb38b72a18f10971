// SelEditor: the two answer lists of one language, edited as a working copy and saved list by list.
#include "desk/config/SelEditor.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/Transaction.h"
#include "desk/config/BodyEditorLanguages.h"
#include "desk/core/GlobalLog.h"

#include <algorithm>
#include <utility>

namespace {
// Index 0 or 1 picks the table; at() throws on any other index.
QString table(std::size_t list) { return QStringLiteral("`") + QLatin1String(kSelectionTables.at(list)) + QLatin1Char('`'); }

// Both lists; locking reads them as stored now and holds them to the commit.
SelectionLists readLists(db::Connection &connection, int langId, bool lock)
{
    SelectionLists lists;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        db::Recordset rs;
        rs.Open(QStringLiteral("select * from ") + table(i) + QStringLiteral(" where LangID=? order by EntryID")
                + (lock ? QStringLiteral(" for update") : QString()),
            connection, {langId});
        // At most kSelectionListLimit entries per list are read, in EntryID order.
        for (; !rs.Eof() && int(lists[i].size()) < kSelectionListLimit; rs.MoveNext())
            lists[i].push_back({rs.Fields(QStringLiteral("TextDisplay")).Value(),
                rs.Fields(QStringLiteral("TextShort")).Value(), rs.Fields(QStringLiteral("TextLong")).Value()});
    }
    return lists;
}

// Indexed like the lists: 0 "You've been", 1 "The caller".
const char *const listNames[] = {"\"You've been\" selection", "\"The caller\" selection"};

} // namespace

SelectionLists LoadSelectionLists(db::Connection &connection, int langId)
{
    connection.SelectDB(QStringLiteral("ardena_master"));
    return readLists(connection, langId, false);
}

SaveResult SaveSelectionLists(db::Connection &connection, int langId, const QString &languageName,
    const SelectionLists &shown, const SelectionLists &edited, const SelectionLists &loaded, bool overwrite,
    SelectionLists *stored)
{
    connection.SelectDB(QStringLiteral("ardena_master"));
    SaveResult saved;
    {
        // An error leaves the lists as they were.
        db::Transaction transaction(connection);
        // The language is locked before the lists are read, so a deleted language returns Gone
        // before any check or write.
        if (!LockEditorLanguage(connection, langId))
            return {SaveOutcome::Gone, {}, false, {}};
        // Read with locks so no desk can change the lists between the check and the delete and
        // insert below.
        SelectionLists now = readLists(connection, langId, true);
        EditCheck check(overwrite);
        // Per list, whether check.write cleared it for writing; only those lists are replaced.
        std::array<bool, 2> write{};
        for (std::size_t i = 0; i < now.size(); ++i)
            write[i] = check.write(QLatin1String(listNames[i]), shown[i], edited[i], loaded[i], now[i]);
        if (check.meetsOtherChange())
            return check.changed();
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!write[i]) {
                // The user has not seen another desk's change of this list yet.
                now[i] = loaded[i];
                continue;
            }
            // Deleting and reinserting renumbers the list: EntryID becomes the position n. After
            // moving or deleting in the working copy, the rows read 0, 1, 2 and so on.
            connection.Execute(QStringLiteral("delete from ") + table(i) + QStringLiteral(" where LangID=?"), {langId});
            for (std::size_t n = 0; n < edited[i].size(); ++n) {
                const SelectionEntry &entry = edited[i][n];
                connection.Execute(QStringLiteral("insert into ") + table(i)
                        + QStringLiteral(" (LangID, EntryID, TextDisplay, TextShort, TextLong) values (?, ?, ?, ?, ?)"),
                    {langId, n, entry.display, entry.shortText, entry.longText});
            }
            // The written list is what the next save compares with.
            now[i] = edited[i];
        }
        transaction.Commit();
        saved.wrote = write[0] || write[1];
        if (stored)
            *stored = now;
    }
    // Logged after the transaction's scope has closed, and only when a list was written.
    if (saved.wrote)
        WriteGlobalLog(QStringLiteral("modified selections for language '") + languageName + QStringLiteral("' (")
                + QString::number(langId) + QStringLiteral(")"),
            LogNotice, QString(), QString());
    return saved;
}

// A list of 3 entries returns 3. A full list of 1001 entries stays as it is and returns -1.
int AddSelectionEntry(SelectionList &list, const QString &display)
{
    if (int(list.size()) >= kSelectionListLimit)
        return -1;
    list.push_back({display, QString(), QString()});
    return int(list.size()) - 1;
}

// Deleting index 2 of 3 entries leaves 2 and returns 1, the new last. Deleting the only entry
// returns -1. An index past the end deletes nothing and selects the last entry.
int DeleteSelectionEntry(SelectionList &list, int index)
{
    if (index < 0 || index >= int(list.size()))
        return list.empty() ? -1 : std::min(index, int(list.size()) - 1);
    list.erase(list.begin() + index);
    if (list.empty())
        return -1;
    return std::min(index, int(list.size()) - 1);
}

// Index 0 with step -1 changes nothing and returns 0. Index 1 with step +1 in a list of 3 swaps
// with entry 2 and returns 2.
int MoveSelectionEntry(SelectionList &list, int index, int step)
{
    const int to = index + step;
    if (index < 0 || index >= int(list.size()) || to < 0 || to >= int(list.size()))
        return index;
    std::swap(list[index], list[to]);
    return to;
}
