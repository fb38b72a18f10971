// A question the desk asks while its send-progress window (which stays on top) shows: the box is the topmost
// window, and a real click on its button (through the X server, as a hand clicks) reaches it.
#include "desk/core/frmArdena.h"
#include "desk/core/frmInit.h"
#include "desk/mail/frmMailSendDialog.h"
#include "tests/desk/core/DeskFixture.h"
#include "tests/fakes/smtp/FakeSmtpServer.h"
#include "tests/support/FramedWindow.h"
#include "tests/support/ScaledDesktop.h"
#include "tests/support/TimeBounds.h"
#include "tests/support/WindowManagerHints.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <optional>

namespace {

using test::TestDatabase;

// The managed windows, bottom to top, as the window manager stacks them.
QList<WId> stacking()
{
    QList<WId> windows;
    const QString text = test::commandOutput(QStringLiteral("xprop"),
        {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    for (const QString &word : text.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        windows << WId(word.trimmed().toULongLong(nullptr, 16));
    return windows;
}

// Waits up to ms, keeping this program's windows alive, until condition holds.
bool within(int ms, const std::function<bool()> &condition)
{
    return test::waitUntil([&] {
        QCoreApplication::processEvents();
        return condition();
    }, ms);
}

// What became of the first real box with a given title.
struct Question {
    bool shown = false;
    bool progressShown = false; // the window it must not hide under
    bool topmost = false;
    bool clickReached = false;
    QString text;
    // Where the box lay, with its detail shut and open, and its keyboard.
    bool onWorkArea = false;
    bool onWorkAreaWithDetail = false;
    bool focusOnDefault = false;
    bool detailTabbable = false;
    QString detail;
};

// Shuts or opens the box's scrolling detail, as "Hide Details..." and "Show Details..." do.
void toggleDetail(QMessageBox *box)
{
    for (QAbstractButton *b : box->buttons())
        if (box->buttonRole(b) == QMessageBox::ActionRole)
            b->click();
}

// Once the box titled title shows, waits until the manager has it, reads whether it is the topmost window, and
// clicks its button by X in its middle. A click that never reaches it (the box stays) is given by hand after
// the hang guard, so that the test goes on. Every later box is answered by script. The watch ends with owner.
void answerByClick(QObject *owner, const QString &title, QMessageBox::StandardButton button, Question &question)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, poll, [=, &question] {
        QMessageBox *box = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible() && b->windowTitle() == title)
                box = b;
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        question.shown = true;
        question.text = box->text();
        for (QWidget *w : QApplication::topLevelWidgets())
            question.progressShown |= qobject_cast<frmMailSendDialog *>(w) && w->isVisible();
        const WId id = box->winId();
        std::optional<test::Framed> shown;
        within(test::kHangGuardMs, [&] {
            return box->windowHandle()->isExposed() && (shown = test::framed(QString::number(id)))
                && stacking().contains(id);
        });
        question.topmost = !stacking().isEmpty() && stacking().last() == id;
        const QString scale = test::scaleOfThisRun().isEmpty() ? QString() : QStringLiteral("-scale-") + test::scaleOfThisRun();
        test::keepScreenshot(QStringLiteral("question-") + title.section(QLatin1Char(' '), -1).toLower() + scale);
        // A pixel of slack: at 1.25 and 1.5 the frame's edges are rounded to whole pixels.
        const QRect area = box->screen()->availableGeometry().adjusted(-1, -1, 1, 1);
        question.onWorkArea = area.contains(box->frameGeometry());
        question.focusOnDefault = box->focusWidget() && box->focusWidget() == box->defaultButton();
        question.detail = box->detailedText();
        if (!question.detail.isEmpty()) {
            // The detail comes open; shut, the box is smaller and stays.
            QTextEdit *detail = box->findChild<QTextEdit *>();
            question.detailTabbable = detail && detail->isVisible() && (detail->focusPolicy() & Qt::TabFocus);
            question.onWorkAreaWithDetail = question.onWorkArea;
            const int openHeight = box->height();
            toggleDetail(box);
            question.onWorkArea = within(test::kHangGuardMs, [&] {
                return (shown = test::framed(QString::number(id))) && box->height() < openHeight
                    && shown->client.height() < openHeight * box->devicePixelRatioF() && area.contains(box->frameGeometry());
            });
            test::keepScreenshot(QStringLiteral("question-detail-shut") + scale);
        }

        // Where the manager shows the box, which may not have reached the box yet.
        QAbstractButton *target = box->button(button);
        // The manager's pixels are the screen's; Qt's are scaled by QT_SCALE_FACTOR.
        const qreal ratio = box->devicePixelRatioF();
        const QPoint middle = (shown ? shown->client.topLeft() : box->geometry().topLeft() * ratio)
            + target->mapTo(box, target->rect().center()) * ratio;
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(middle.x()),
            QString::number(middle.y()), QStringLiteral("click"), QStringLiteral("1")});
        question.clickReached = within(test::kHangGuardMs, [&] { return !box->isVisible(); });
        MessageBox::script();
        if (!question.clickReached)
            target->click();
    });
    poll->start(20);
}

void expectOnTopAndReached(const Question &question)
{
    EXPECT_TRUE(question.progressShown);
    EXPECT_TRUE(question.topmost) << "the box lies under another window";
    EXPECT_TRUE(question.clickReached) << "the click on its button did not reach the box";
}

// Shows the window and waits until the manager has framed it.
bool shownFramed(QWidget &window)
{
    window.show();
    return within(test::kHangGuardMs, [&] { return test::framed(QString::number(window.winId())).has_value(); });
}

class QuestionOnTop : public DeskDbTest {
protected:
    // The call window of 0301234501, shown, its mails going to the server at smtpHost.
    bool opensWithMailServer(frmArdena &window, const QString &smtpHost)
    {
        sql(QStringLiteral("update ardena_master.settings set SMTPServer=?, MailCopy=''"), {smtpHost});
        return window.Form_Load(QStringLiteral("/forcecon 0301234501")) && shownFramed(window);
    }
    // Sends; "OK" of the "SMTP Error" box is clicked by hand.
    static Question sendAnsweringTheSmtpErrorByClick(frmArdena &window)
    {
        Question question;
        answerByClick(&window, QStringLiteral("SMTP Error"), QMessageBox::Ok, question);
        MessageBox::unscript();
        window.cmdSend->click();
        return question;
    }
    // Sends from the call window of 0301234501 to a server in scenario; "OK" of the "SMTP Error" box is clicked
    // by hand.
    void sendToARefusingServer(frmArdena &window, fakes::FakeSmtpServer::Scenario scenario, Question &question)
    {
        const QString smtpHost = qEnvironmentVariable("ARDENA_TEST_NET") + QStringLiteral(".23");
        fakes::FakeSmtpServer smtp(smtpHost, 25, scenario);
        ASSERT_TRUE(opensWithMailServer(window, smtpHost));
        ASSERT_TRUE(mailsTheFirstRecipientOnly(window));
        question = sendAnsweringTheSmtpErrorByClick(window);
    }
    // Only the first e-mail recipient ticked, no other type.
    static bool mailsTheFirstRecipientOnly(frmArdena &window)
    {
        QListWidget *mail = window.lstMessages[0];
        if (mail->count() < 1)
            return false;
        for (int i = 0; i < mail->count(); ++i)
            mail->item(i)->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
        window.lstMessages_Click(0);
        for (int type = 1; type < 4; ++type)
            window.SetTypeBox(type, 0);
        return true;
    }
    void TearDown() override
    {
        DeskDbTest::TearDown();
        // The next test's first box is its own.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(w))
                w->close();
    }
};

// The close box during the import asks "Are you sure?" over the progress window; "Yes" clicked by hand stops the
// import, which says so, and the window closes without a host.
TEST_F(QuestionOnTop, TheImportsStopQuestion)
{
    frmInit init;
    ASSERT_TRUE(shownFramed(init));
    for (const char *statement : {"drop database if exists ardena_master", "drop database if exists ardena_user",
             "drop database if exists ardena_client", "drop user if exists 'ardena_user'@'%'",
             "drop user if exists 'ardena_master'@'%'"})
        sql(QString::fromUtf8(statement));
    init.SSTab1->setCurrentIndex(1);
    init.txtMySQLHost->setText(TestDatabase::host());
    init.cmdCheckMySQL->click(); // a server without the databases: the import comes on
    ASSERT_TRUE(init.cmdInitMySQL->isEnabled());
    init.SqlDir = TestDatabase::sqlDir();
    init.optCreateDB[1]->setChecked(true);
    init.txtMySQLRootPW->setText(TestDatabase::rootPassword());

    // The close box, as soon as the import shows its progress.
    auto *closer = new QTimer(&init);
    QObject::connect(closer, &QTimer::timeout, &init, [&] {
        const frmMailSendDialog *progress = init.findChild<frmMailSendDialog *>();
        if (!progress || !progress->isVisible() || !test::framed(QString::number(progress->winId())))
            return;
        closer->stop();
        QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
            QString::number(init.winId())});
    });
    closer->start(20);
    Question question;
    answerByClick(&init, QStringLiteral("Ardena II initialization"), QMessageBox::Yes, question);
    MessageBox::unscript();
    MessageBox::clear();
    init.cmdInitMySQL->click();

    ASSERT_TRUE(question.shown) << "no question";
    EXPECT_TRUE(question.text.endsWith(QStringLiteral("Are you sure?"))) << question.text.toStdString();
    expectOnTopAndReached(question);
    // The import stopped on the answer and said so; the window closed without a host.
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_TRUE(within(test::kHangGuardMs, [&] { return !init.isVisible(); }));
    EXPECT_EQ(sqlServerHost, QString());
}

// A mail server that refuses the sender: the "SMTP Error" box comes while the progress window shows, above it,
// and "OK" clicked by hand lets the send end. The call window is not on top (the operator unticked it): the box,
// above its owner, must still come above the progress window, which stays on top.
TEST_F(QuestionOnTop, AnSmtpErrorDuringASend)
{
    const QString smtpHost = qEnvironmentVariable("ARDENA_TEST_NET") + QStringLiteral(".23");
    fakes::FakeSmtpServer smtp(smtpHost, 25, fakes::FakeSmtpServer::Scenario::RefuseMailFrom);
    frmArdena window;
    ASSERT_TRUE(opensWithMailServer(window, smtpHost));
    window.chkOnTop->click();
    ASSERT_FALSE(window.chkOnTop->isChecked());
    ASSERT_TRUE(mailsTheFirstRecipientOnly(window));

    const Question question = sendAnsweringTheSmtpErrorByClick(window);

    ASSERT_TRUE(question.shown) << "no SMTP error";
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("SMTP error: "))) << question.text.toStdString();
    expectOnTopAndReached(question);
    EXPECT_TRUE(window.Ended());
}

// A refusal of 60 lines, at 96, 120 and 144 DPI on 1280x800: the "SMTP Error" box lies on the work area with its
// detail shut and open, its text cut to what fits and the whole reply in the detail, which Tab reaches; the focus
// starts on "OK", and "OK" clicked by hand reaches it.
TEST_F(QuestionOnTop, ALongRefusalKeepsTheBoxOnTheScreen)
{
    if (test::scaleOfThisRun().isEmpty())
        return test::runAtEveryScale("QuestionOnTop.ALongRefusalKeepsTheBoxOnTheScreen");
    frmArdena window;
    Question question;
    ASSERT_NO_FATAL_FAILURE(sendToARefusingServer(window, fakes::FakeSmtpServer::Scenario::RefuseMailFromLong, question));

    ASSERT_TRUE(question.shown) << "no SMTP error";
    EXPECT_TRUE(question.onWorkArea) << "the box reaches off the work area";
    EXPECT_TRUE(question.onWorkAreaWithDetail) << "the box with its detail open reaches off the work area";
    EXPECT_TRUE(question.focusOnDefault);
    EXPECT_TRUE(question.detailTabbable);
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("SMTP error: 550-5.7.1 Line 1 of"))) << question.text.toStdString();
    EXPECT_FALSE(question.text.contains(QStringLiteral("Line 60"))) << "the text was not cut";
    EXPECT_TRUE(question.detail.contains(QStringLiteral("550 5.7.1 Line 60: sender refused")));
    EXPECT_TRUE(question.clickReached) << "the click on OK did not reach the box";
    EXPECT_TRUE(window.Ended());
}

// A refusal naming one word wider than the box, at 96, 120 and 144 DPI: the box would show it on one line, clipped
// at its edge, and the rest could be read nowhere. The word is shortened in the box, the whole reply is in the detail.
TEST_F(QuestionOnTop, ARefusalWithAWordWiderThanTheBoxCanBeReadWhole)
{
    if (test::scaleOfThisRun().isEmpty())
        return test::runAtEveryScale("QuestionOnTop.ARefusalWithAWordWiderThanTheBoxCanBeReadWhole");
    frmArdena window;
    Question question;
    ASSERT_NO_FATAL_FAILURE(sendToARefusingServer(window, fakes::FakeSmtpServer::Scenario::RefuseMailFromLongWord, question));

    const QString link = QStringLiteral("https://policy.fake.test/") + QString(370, u'a') + QStringLiteral("/end");
    ASSERT_TRUE(question.shown) << "no SMTP error";
    EXPECT_TRUE(question.onWorkArea) << "the box reaches off the work area";
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("SMTP error: 550 5.7.1 Sender refused, see https://")))
        << question.text.toStdString();
    EXPECT_FALSE(question.text.contains(link)) << "the word was not shortened";
    EXPECT_TRUE(question.detail.contains(link)) << "the whole reply is nowhere to read";
    EXPECT_TRUE(question.focusOnDefault);
    EXPECT_TRUE(question.clickReached) << "the click on OK did not reach the box";
    EXPECT_TRUE(window.Ended());
}

} // namespace
