// The call window's "Message-Designer" items open the three designer windows, and the answer lists follow a save.
#include "desk/config/frmBodyEditor.h"
#include "desk/config/frmHeaderFooter.h"
#include "desk/config/frmSelEditor.h"
#include "tests/desk/core/CallWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTimer>

#include <functional>

namespace {

class DesignerMenu : public CallWindowTest {
protected:
    // Triggers the item; while its dialog runs, hands the dialog to `inside` and closes it.
    QString openFromMenu(QAction *item, const std::function<void(QWidget *)> &inside = {})
    {
        QString opened;
        // With a zero delay the lambda runs on the next pass of an event loop; when the item opens
        // its dialog with a modal loop, that pass happens inside it, so the dialog is the active
        // modal widget. If no modal widget is up when it runs, the name stays empty and the dialog
        // hook is never called.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            opened = dialog->objectName();
            if (inside)
                inside(dialog);
            dialog->close();
        });
        // The designer menu is enabled directly, whatever state the call window left it in, so the
        // trigger reaches its items.
        window->mnuMessageDesigner->setEnabled(true);
        item->trigger();
        return opened;
    }
};

TEST_F(DesignerMenu, EachItemOpensItsWindow)
{
    test::TestDatabase::connectMaster(dbConnection, QStringLiteral("ardena_master"));
    EXPECT_EQ(openFromMenu(window->mnuBodyEditor), "frmBodyEditor");
    EXPECT_EQ(openFromMenu(window->mnuHeaderFooter), "frmHeaderFooter");
    EXPECT_EQ(openFromMenu(window->mnuSelEditor), "frmSelEditor");
}

TEST_F(DesignerMenu, ASavedSelectionShowsInTheCallWindowAfterwards)
{
    selectClient("0301234501");
    test::TestDatabase::connectMaster(dbConnection, QStringLiteral("ardena_master"));
    openFromMenu(window->mnuSelEditor, [](QWidget *dialog) {
        auto *editor = qobject_cast<frmSelEditor *>(dialog);
        ASSERT_NE(editor, nullptr);
        // Queues the answer for the input box that cmdNew_Click asks, so the new entry is named
        // "faxed" without a user.
        InputBox::script({"faxed"});
        editor->cmdNew_Click(0);
        editor->cmdSave_Click();
    });
    // The answer list counts five entries only after the save: the new text is appended last, at
    // index 4, which shows the call window reloaded its list from the database once the editor
    // closed.
    ASSERT_EQ(window->cmbYouvebeen->count(), 5);
    EXPECT_EQ(window->cmbYouvebeen->itemText(4), "faxed");
}

} // namespace
