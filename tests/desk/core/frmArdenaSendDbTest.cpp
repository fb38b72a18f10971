// The call window's send button and menu against the demo data: refusals leave the call window open.
#include "desk/core/frmArdena.h"
#include "platform/gui/MessageBox.h"
#include "tests/desk/core/CallWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include <memory>

namespace {

class SendWindow : public CallWindowTest {
protected:
    // Clicks the button, then the menu entry: each shows one box and keeps the window.
    void expectRefusal(const QString &title, const QString &text)
    {
        for (const bool viaMenu : {false, true}) {
            MessageBox::clear();
            if (viaMenu)
                window->mnuSendMessage->trigger();
            else
                window->cmdSend->click();
            ASSERT_EQ(MessageBox::shown().size(), 1u) << (viaMenu ? "menu" : "button");
            EXPECT_EQ(MessageBox::shown().back().title, title);
            EXPECT_EQ(MessageBox::shown().back().text, text);
            EXPECT_FALSE(window->Ended());
            EXPECT_TRUE(window->cmdSend->isEnabled());
            EXPECT_TRUE(window->cmdPreview->isEnabled());
            EXPECT_TRUE(window->mnuMessage->menuAction()->isEnabled());
        }
    }

};

TEST_F(SendWindow, NoTypeTickedIsRefusedAndTheWindowStays)
{
    selectClient("0301234501");
    for (int type = 0; type < 4; ++type)
        window->SetTypeBox(type, 0);
    expectRefusal("Warnung!", "Please select a recipient!");
}

TEST_F(SendWindow, NoClientIsRefusedAndTheWindowStays)
{
    window->cmbCompname->setCurrentIndex(-1);
    expectRefusal("Ardena II", "No client selected!");
}

} // namespace
