// Tests of the message view: rendered HTML, the text view, the locked tab.
#include "desk/core/frmPreview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The QApplication is built on the first call and shared by every test; argc and argv are static
// because QApplication keeps using them for as long as it exists.
QApplication &app()
{
    static int argc = 1;
    static char name[] = "frmPreviewTest";
    static char *argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

class frmPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application has to exist before Load creates any widget.
        app();
        form = frmPreview::Load();
        form->show();
    }
    void TearDown() override
    {
        form->close();
        // Closing alone leaves the form's deletion queued; flushing the deferred deletes lets the
        // next Load start from a new form, as OneWindowLoadedAfreshAfterClose checks through
        // Loaded().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each tab holds its own copy of a control under the same object name, and the "index"
    // property tells them apart. For example, child<QLineEdit>("txtSubject", 2) is the subject box
    // on tab 2. Returns nullptr when no copy carries that index.
    template <typename W> W *child(const char *name, int index)
    {
        for (W *w : form->findChildren<W *>(QString::fromLatin1(name))) {
            if (w->property("index").toInt() == index)
                return w;
        }
        return nullptr;
    }

    frmPreview *form = nullptr;
};

TEST_F(frmPreviewTest, ControlsPerTab)
{
    EXPECT_EQ(form->windowTitle(), "Ardena II - Message view");
    auto *tabs = form->findChild<QTabWidget *>("SSTab1");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "E-Mail");
    EXPECT_EQ(tabs->tabText(3), "Print");
    // Tabs 0 to 2 have the recipient, subject and sent boxes. Tab 3, "Print", has no recipient box
    // but has a date/time box instead.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(child<QLineEdit>("txtRecipient", i), nullptr);
        EXPECT_NE(child<QLineEdit>("txtSubject", i), nullptr);
        EXPECT_NE(child<QLineEdit>("txtMsgSent", i), nullptr);
    }
    EXPECT_EQ(child<QLineEdit>("txtRecipient", 3), nullptr);
    EXPECT_NE(child<QLineEdit>("txtMsgDateTime", 3), nullptr);
    // -1 means that no tab is locked.
    EXPECT_EQ(form->LockTab, -1);
}

TEST_F(frmPreviewTest, HtmlRenderedAndPlainTextBackInTextView)
{
    auto *text = child<QPlainTextEdit>("txtPreview", 1);
    auto *browser = child<SafeHtmlView>("WebBrowser1", 1);
    ASSERT_TRUE(text && browser);
    EXPECT_TRUE(browser->isHidden());

    // Markup in the text view makes the form hide the text view and show the browser. The script's
    // output must not appear in the rendered text.
    text->setPlainText(
        "<html><body><b>Call</b> from Ann<script>document.write('evil')</script></body></html>");
    EXPECT_FALSE(browser->isHidden());
    EXPECT_TRUE(text->isHidden());
    EXPECT_TRUE(browser->toPlainText().contains("Call from Ann"));
    EXPECT_FALSE(browser->toPlainText().contains("evil"));

    // Text without markup switches the same tab back to the text view.
    text->setPlainText("Plain call note");
    EXPECT_TRUE(browser->isHidden());
    EXPECT_FALSE(text->isHidden());
    // Other tabs stay as they were.
    EXPECT_FALSE(child<QPlainTextEdit>("txtPreview", 0)->isHidden());
}

TEST_F(frmPreviewTest, BrowserLoadsNothingFromOutside)
{
    auto *browser = child<SafeHtmlView>("WebBrowser1", 0);
    // Each kind of source must return an invalid QVariant for both images and style sheets: a web
    // address, a local file path, a bare relative name and a resource path.
    for (const char *url : {"http://example.test/pixel.png", "file:///etc/passwd", "passwd", "qrc:/x.png"}) {
        EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl(url)).isValid()) << url;
        EXPECT_FALSE(browser->loadResource(QTextDocument::StyleSheetResource, QUrl(url)).isValid()) << url;
    }
    EXPECT_FALSE(browser->openLinks());
    EXPECT_FALSE(browser->openExternalLinks());
}

TEST_F(frmPreviewTest, PreviewFillsEveryTabAndStatusBox)
{
    // PreviewAddress(type) supplies the recipient text; for example, type 1 gives "(SMS
    // address/number)".
    std::array<PreviewMessage, 4> messages;
    for (int type = 0; type < 4; ++type)
        messages[type]
            = {PreviewAddress(type), QString("subject %1").arg(type), QString("text %1").arg(type)};
    messages[0].text = "<p>Hello <i>you</i></p>";
    messages[0].html = true;
    // The expansion decides: a typed "<" first stays text, typed text before stored markup renders.
    messages[1].text = "<b>typed</b> called";
    messages[2].text = "typed <p>stored</p>";
    messages[2].html = true;
    form->ShowPreview(messages);
    EXPECT_EQ(child<QLineEdit>("txtRecipient", 1)->text(), "(SMS address/number)");
    EXPECT_EQ(child<QLineEdit>("txtSubject", 2)->text(), "subject 2");
    EXPECT_EQ(child<QPlainTextEdit>("txtPreview", 3)->toPlainText(), "text 3");
    EXPECT_FALSE(child<SafeHtmlView>("WebBrowser1", 0)->isHidden());
    EXPECT_TRUE(child<SafeHtmlView>("WebBrowser1", 1)->isHidden());
    EXPECT_FALSE(child<QPlainTextEdit>("txtPreview", 1)->isHidden());
    EXPECT_FALSE(child<SafeHtmlView>("WebBrowser1", 2)->isHidden());
    // The stored paragraph starts a new block, so its text follows a line break after the typed
    // text.
    EXPECT_EQ(child<SafeHtmlView>("WebBrowser1", 2)->toPlainText(), "typed \nstored");
    // After a preview, every status box whose name starts with txtMsg, on every tab, reads "n/a".
    for (QLineEdit *box : form->findChildren<QLineEdit *>()) {
        const QString name = box->objectName();
        if (name.startsWith("txtMsg")) {
            EXPECT_EQ(box->text(), "n/a") << name.toStdString();
        }
    }
}

TEST_F(frmPreviewTest, LockedTabStaysInFront)
{
    QTabBar *bar = form->SSTab1->tabBar();
    form->SSTab1->setCurrentIndex(2);
    form->LockTab = 2;
    // Setting the index on the tab bar goes through the same path as a user's click, so the locked
    // form must bring tab 2 back to the front.
    bar->setCurrentIndex(0); // as a click on the tab does
    EXPECT_EQ(form->SSTab1->currentIndex(), 2);

    form->LockTab = -1;
    bar->setCurrentIndex(0); // as a click on the tab does
    EXPECT_EQ(form->SSTab1->currentIndex(), 0);
}

TEST_F(frmPreviewTest, OneWindowLoadedAfreshAfterClose)
{
    form->LockTab = 3;
    // While the window is open, Load hands back the same window; LockTab = 3 is set first to show
    // that it survives this.
    EXPECT_EQ(frmPreview::Load(), form);
    EXPECT_EQ(frmPreview::Loaded(), form);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmPreview::Loaded(), nullptr);
    form = frmPreview::Load();
    // A form made after the close starts unlocked again.
    EXPECT_EQ(form->LockTab, -1);
}

} // namespace
