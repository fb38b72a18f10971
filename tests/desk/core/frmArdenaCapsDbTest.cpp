// The caller boxes of the call window stop at the width of the columns that store them.
#include "desk/core/frmArdena.h"
#include "tests/desk/core/CallWindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

class CallerBoxCaps : public CallWindowTest {};

TEST_F(CallerBoxCaps, TypingStopsAtTheColumnWidth)
{
    const struct {
        QLineEdit *box;
        int width;
    } boxes[] = {{window->txtCallcomp, 50}, {window->txtCallperson, 50}, {window->txtCallcity, 50},
                 {window->txtCallphonenr, 30}, {window->txtEmailortel, 30}};
    for (const auto &b : boxes) {
        b.box->insert(QString(b.width + 7, 'x')); // as if typed
        EXPECT_EQ(b.box->text().size(), b.width) << b.box->objectName().toStdString();
    }
}

TEST_F(CallerBoxCaps, TypedAnswersStopAtFiftyButChosenEntriesStayWhole)
{
    const QString longEntry(60, 'e');
    for (QComboBox *box : {window->cmbYouvebeen, window->cmbThecaller}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->clearEditText();
        for (int i = 0; i < 57; ++i)
            box->lineEdit()->insert(QStringLiteral("x")); // one key at a time
        EXPECT_EQ(box->currentText(), QString(50, 'x'));

        box->addItem(longEntry);
        box->setCurrentIndex(box->count() - 1);
        EXPECT_EQ(box->currentText(), longEntry);
        box->lineEdit()->end(false);
        box->lineEdit()->backspace(); // a chosen entry can still be shortened
        EXPECT_EQ(box->currentText(), QString(59, 'e'));
        box->lineEdit()->insert(QStringLiteral("y"));
        box->lineEdit()->insert(QStringLiteral("z"));
        EXPECT_EQ(box->currentText(), QString(59, 'e') + QLatin1Char('y'));
    }
}

TEST_F(CallerBoxCaps, MoreInformationKeepsFiveHundredCharacters)
{
    window->txtMoreinfos->setPlainText(QString(495, 'a'));
    window->txtMoreinfos->moveCursor(QTextCursor::End);
    window->txtMoreinfos->textCursor().insertText(QStringLiteral("bcdefghij"));
    EXPECT_EQ(window->txtMoreinfos->toPlainText(), QString(495, 'a') + "bcdef");

    // A paste past the limit is cut too.
    window->txtMoreinfos->setPlainText(QString(800, 'z'));
    EXPECT_EQ(window->txtMoreinfos->toPlainText().size(), 500);
}

} // namespace
