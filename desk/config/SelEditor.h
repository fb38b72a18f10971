// SelEditor: the two answer lists of one language, edited as a working copy and saved list by list.
#pragma once

#include "desk/config/EditCheck.h"

#include <QString>

#include <array>
#include <vector>

namespace db {
class Connection;
}

// List 0 "You've been", list 1 "The caller".
inline constexpr std::array<const char *, 2> kSelectionTables = {"selection_youvebeen", "selection_thecaller"};
// Entries 0 to 1000 per list.
inline constexpr int kSelectionListLimit = 1001;
// Column widths of the selection tables.
inline constexpr int kDisplayWidth = 100;
inline constexpr int kShortWidth = 100;
inline constexpr int kLongWidth = 500;

struct SelectionEntry {
    QString display;
    QString shortText;
    QString longText;
    bool operator==(const SelectionEntry &) const = default;
};
using SelectionList = std::vector<SelectionEntry>;
using SelectionLists = std::array<SelectionList, 2>;

// Both lists of the language in EntryID order. Selects ardena_master.
SelectionLists LoadSelectionLists(db::Connection &connection, int langId);

// Replaces the rows of the language of each list that differs between shown
// (the lists right after loading) and edited, EntryID 0, 1, 2 ... in the
// edited list's order; a list the user left keeps its rows, also another
// desk's. Before writing, unless overwrite is set: when another desk changed
// such a list since loaded, Changed and nothing written. One transaction: a
// failure leaves the old rows. Once saved it logs the change at level 1 and
// stored takes what the next save compares with: the lists it wrote, the rest
// as loaded (another desk's change the window does not show still asks). Gone when the language is
// no longer in `languages` (another desk deleted it): nothing is written or
// logged, as rows of a deleted language can never be reached.
SaveResult SaveSelectionLists(db::Connection &connection, int langId, const QString &languageName,
    const SelectionLists &shown, const SelectionLists &edited, const SelectionLists &loaded, bool overwrite,
    SelectionLists *stored);

// Editing the working copy; each returns the position to select, -1 for none.
// A new entry goes last (not on a full list: -1).
int AddSelectionEntry(SelectionList &list, const QString &display);
// The entry now at the deleted position, or the new last one.
int DeleteSelectionEntry(SelectionList &list, int index);
// Swaps with the neighbour above (-1) or below (+1); the moved entry's new position.
int MoveSelectionEntry(SelectionList &list, int index, int step);
