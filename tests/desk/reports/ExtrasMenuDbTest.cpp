// The call window's "Extras" menu opens each report modally over itself.
#include "desk/reports/frmGlobalLogs.h"
#include "desk/reports/frmJournal.h"
#include "desk/reports/frmSummary.h"
#include "tests/desk/core/CallWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>

namespace {

using ExtrasMenu = CallWindowTest;

TEST_F(ExtrasMenu, EachItemOpensItsReport)
{
    // Each entry pairs a menu action with a name for failure messages and a check that the modal
    // widget has the report's type.
    const struct {
        QAction *item;
        const char *form;
        bool (*is)(QObject *);
    } items[] = {
        {window->mnuJournal, "frmJournal", [](QObject *o) { return qobject_cast<frmJournal *>(o) != nullptr; }},
        {window->mnuGlobalLogs, "frmGlobalLogs", [](QObject *o) { return qobject_cast<frmGlobalLogs *>(o) != nullptr; }},
        {window->mnuSummary, "frmSummary", [](QObject *o) { return qobject_cast<frmSummary *>(o) != nullptr; }},
    };
    for (const auto &entry : items) {
        // The box is checked before each trigger, because opening a report is expected to clear
        // it.
        window->chkOnTop->setChecked(true);
        bool opened = false, ownedByWindow = false;
        // trigger() blocks while the report runs modally, so this zero-delay timer fires inside
        // that loop. It inspects the active modal widget and closes it; without the close,
        // trigger() would not return.
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            opened = modal && entry.is(modal);
            ownedByWindow = modal && modal->parentWidget() == window.get();
            if (modal)
                modal->close();
        });
        EXPECT_TRUE(entry.item->isEnabled()) << entry.form;
        // When trigger() returns, the timer has either run or, if no modal widget opened, left
        // opened false.
        entry.item->trigger();
        EXPECT_TRUE(opened) << entry.form;
        EXPECT_TRUE(ownedByWindow) << entry.form;
        EXPECT_FALSE(window->chkOnTop->isChecked()) << entry.form;
    }
}

} // namespace
