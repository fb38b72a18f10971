// EditCheck: what a configuration save writes (what the user changed) and where it meets another desk's change.
#pragma once

#include "common/db/Param.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Connection;
class Recordset;
}

// A save writes only the parts (a column, a button, a list) the user changed
// since the window loaded, so that every other part keeps what another desk
// stored meanwhile. A part the user changed that another desk changed too is
// written only once the user has said so: the save reports Changed, the
// window asks (OverwriteQuestion) and saves again with overwrite set.
// A row's columns as stored, by column name: what a window loaded.
using RowTexts = QHash<QString, QString>;

enum class SaveOutcome {
    Saved,
    Gone,    // the row is no longer in the database: nothing written
    Changed, // another desk changed what the save would write: nothing written
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    QStringList changedMeanwhile; // names of the parts, for Changed
    bool wrote = false;           // Saved: something was written (a save without a change writes nothing)
    // What the next save compares with: the columns it wrote as stored, the
    // rest as loaded, so that another desk's change the window does not show
    // still brings the question when the user changes that column later.
    RowTexts stored;
};

class EditCheck {
public:
    // overwrite: the user has answered the question with Yes.
    explicit EditCheck(bool overwrite = false) : m_overwrite(overwrite) {}

    // Whether the part is to be written: the user changed it (edited differs
    // from what the window showed right after loading). Notes the part by
    // name when it is and the stored value is no longer the one loaded (nor
    // already the user's).
    template <typename T> bool write(const QString &name, const T &shown, const T &edited, const T &loaded, const T &now)
    {
        if (edited == shown)
            return false;
        if (!m_overwrite && now != loaded && now != edited)
            m_changedMeanwhile << name;
        return true;
    }

    bool meetsOtherChange() const { return !m_changedMeanwhile.isEmpty(); }
    SaveResult changed() const { return {SaveOutcome::Changed, m_changedMeanwhile, false, {}}; }

private:
    bool m_overwrite;
    QStringList m_changedMeanwhile;
};

// The question before writing over another desk's change: "The <what>
// (<parts>) have been changed by someone else since this window opened. Do
// you want to overwrite them?"; without parts no brackets.
QString OverwriteQuestion(const QString &what, const QStringList &parts = {});

// One column of one row as the window edits it, all as text: shown and
// edited as a save writes them, loaded as stored when the window loaded.
struct ColumnEdit {
    QString column;
    QString name; // as the question names it
    QString shown;
    QString edited;
    QString loaded;
};

// The row a save writes: its table and the condition that finds it (empty:
// the first row, as for the one-row settings table).
struct RowRef {
    QString table;
    QString where;
    db::Params params;
};

// In one transaction: locks the row, compares (EditCheck) and updates the
// columns the user changed. Gone without a row, Changed (nothing written)
// when another desk changed one of them and overwrite is not set. With
// nothing changed nothing is written and the result is Saved.
SaveResult SaveColumnEdits(db::Connection &connection, const RowRef &row, const std::vector<ColumnEdit> &edits,
                           bool overwrite);

// The current row of the recordset (empty at its end).
RowTexts RowTextsOf(const db::Recordset &rs);

// The edits of the columns in order, each named for the question; shown and
// edited hold the values as a save writes them, in the same order.
std::vector<ColumnEdit> ColumnEdits(const QStringList &columns, const QStringList &names, const QStringList &shown,
                                    const QStringList &edited, const RowTexts &loaded);
