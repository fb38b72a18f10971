// Editing the working copy of an answer list: add, delete and move, with the position selected afterwards.
#include "desk/config/SelEditor.h"

#include <gtest/gtest.h>

namespace {

SelectionList abc() { return {{"A", "a", "aa"}, {"B", "b", "bb"}, {"C", "c", "cc"}}; }

QString order(const SelectionList &list)
{
    QString s;
    for (const SelectionEntry &e : list)
        s += e.display;
    return s;
}

TEST(SelEditor, DeleteSelectsTheEntryThatMovedUpOrTheNewLast)
{
    SelectionList list = abc();
    // Deleting index 1 of "ABC" removes B, and C moves up into index 1, so 1 is returned as the
    // position to select.
    EXPECT_EQ(DeleteSelectionEntry(list, 1), 1);
    EXPECT_EQ(order(list), "AC");
    EXPECT_EQ(list[1].longText, "cc"); // the texts move with the entry
    // In "AC", index 1 is the last entry, so its deletion selects the new last entry, index 0.
    EXPECT_EQ(DeleteSelectionEntry(list, 1), 0);
    // Deleting the only entry leaves nothing to select, which is reported as -1.
    EXPECT_EQ(DeleteSelectionEntry(list, 0), -1);
    EXPECT_TRUE(list.empty());
}

TEST(SelEditor, MoveSwapsWithTheNeighbourAndStopsAtTheEnds)
{
    SelectionList list = abc();
    // Moving C (index 2) up swaps it with B, and the returned 1 is where C now stands.
    EXPECT_EQ(MoveSelectionEntry(list, 2, -1), 1);
    EXPECT_EQ(order(list), "ACB");
    EXPECT_EQ(list[1].shortText, "c");
    // The first entry can't move up and the last can't move down, so both calls return the same
    // index and leave the order as it was.
    EXPECT_EQ(MoveSelectionEntry(list, 0, -1), 0);
    EXPECT_EQ(MoveSelectionEntry(list, 2, +1), 2);
    EXPECT_EQ(order(list), "ACB");
}

TEST(SelEditor, NewGoesLastWithEmptyTextsUntilTheListIsFull)
{
    SelectionList list = abc();
    EXPECT_EQ(AddSelectionEntry(list, "D"), 3);
    EXPECT_EQ(list[3], (SelectionEntry{"D", "", ""}));
    // `resize` pads the list with default entries up to `kSelectionListLimit`. An add on a full
    // list then returns -1 and leaves the size as it was.
    list.resize(kSelectionListLimit);
    EXPECT_EQ(AddSelectionEntry(list, "E"), -1);
    EXPECT_EQ(int(list.size()), kSelectionListLimit);
}

} // namespace
