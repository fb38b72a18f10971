// The call window's send button and menu against the demo data: refusals leave the call window open.
#include "desk/core/frmArdena.h"
#include "platform/gui/MessageBox.h"
#include "tests/desk/core/CallWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include <functional>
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

// Text the latin1 databases would store as "?" is refused, named, before
// anything is stored or sent; the window keeps it.
TEST_F(SendWindow, CharactersTheDatabaseCannotStoreAreRefusedEverywhere)
{
    const QString caller = QStringLiteral("0307654321");
    window = std::make_unique<frmArdena>();
    ASSERT_TRUE(window->Form_Load(QStringLiteral("/forcecon 0301234501 ") + caller));
    const QString callers = QStringLiteral("select concat_ws('|',CallerComp,CallerPerson,CallerCity,TimesOfCalls) "
                                           "from ardena_user.callers where CallerNr='0307654321'");
    const QString stored = scalar(callers);
    const QString typed = QStringLiteral("Иван Петров");
    window->txtCallperson->setText(typed);
    const std::function<void()> actions[] = {[&] { window->cmdSend->click(); }, [&] { window->mnuSave->trigger(); },
        [&] { window->close(); }};
    for (const auto &act : actions) {
        MessageBox::clear();
        MessageBox::script({MessageBox::Answer::Yes}); // the close box asks first
        act();
        ASSERT_FALSE(MessageBox::shown().empty());
        EXPECT_EQ(MessageBox::shown().back().title, QStringLiteral("Ardena II"));
        EXPECT_TRUE(MessageBox::shown().back().text.startsWith(
            QStringLiteral("The database cannot store these characters: И (U+0418), в (U+0432)")))
            << MessageBox::shown().back().text.toStdString();
        EXPECT_FALSE(window->Ended());
        EXPECT_EQ(window->txtCallperson->text(), typed);
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.msg_content")), QStringLiteral("0"));
    EXPECT_EQ(scalar(callers), stored);
    // The same text in a box that is neither stored nor sent by the close box does not hold the window.
    window->txtCallperson->setText(QStringLiteral("Ann Lee"));
    window->txtMoreinfos->setPlainText(typed);
    MessageBox::clear();
    MessageBox::script({MessageBox::Answer::Yes, MessageBox::Answer::No});
    window->close();
    EXPECT_TRUE(window->Ended());
}

} // namespace
