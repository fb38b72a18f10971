// frmConfigShared: what the configuration dialogs share: the code-page check, list selection, error box, saving a settings row.
#include "desk/config/frmConfigShared.h"

#include "desk/config/CodePageText.h"
#include "desk/core/StartupErrors.h"
#include "desk/core/frmArdena.h"
#include "desk/core/frmSubtitle.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/InputBox.h"
#include "platform/gui/MessageBox.h"

#include <QDialog>
#include <QListWidget>

// Takes the row of the first selected item, so a list whose current row was set only by focus,
// with nothing selected, gives -1 and not that row.
int SelectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void ReportDatabaseError(QWidget *parent)
{
    // Works only inside a catch block: std::current_exception() yields the exception being
    // handled, which DescribeError turns into text that ErrorMessageText combines with
    // sqlServerHost for the box.
    MessageBox::show(parent, QString(), ErrorMessageText(DescribeError(std::current_exception()), sqlServerHost));
}

// --- helpers of the message designer's windows

void SetUpDesignerDialog(QDialog *dialog, const char *formName, const char *caption)
{
    dialog->setObjectName(QLatin1String(formName));
    dialog->setWindowTitle(QString::fromUtf8(caption));
}

void ReportDesignerError(QWidget *dialog)
{
    // With a frmArdena parent, the desk's own ReportError takes the exception. With any other
    // parent, or with none (the cast then gives null), the plain database error box is shown.
    if (auto *desk = qobject_cast<frmArdena *>(dialog->parentWidget())) {
        ReportError(*desk, std::current_exception());
        return;
    }
    ReportDatabaseError(dialog);
}

MessageBox::Answer AskYesNoCancelBox(QWidget *parent, const QString &title, const QString &text)
{
    return MessageBox::show(parent, title, text, MessageBox::Buttons::YesNoCancel);
}

bool TextsFitDatabase(QWidget *parent, const QStringList &texts)
{
    // An empty result means every character of every text lies within the code page.
    const QString outside = CharactersOutsideCodePage(texts);
    if (outside.isEmpty())
        return true;
    MessageBox::show(parent, QStringLiteral("Ardena II"), OutsideCodePageMessage(outside));
    return false;
}

QString AskDatabaseText(QWidget *parent, const QString &prompt, const QString &title, int maxLength,
                        const QString &defaultText)
{
    QString text = defaultText;
    // Loops until the input is empty (cancelled or cleared) or fits. Each retry offers the
    // previous input as the default, so the user corrects it rather than typing it again.
    for (;;) {
        text = InputBox::ask(parent, prompt, title, text, maxLength);
        if (text.isEmpty() || TextsFitDatabase(parent, {text}))
            return text;
    }
}

void SaveSettingsAndClose(QDialog *dialog, const QString &what,
                          const std::function<SaveResult(bool overwrite)> &save)
{
    try {
        // Changed here means the user declined to overwrite another desk's change. Nothing was
        // written, and the dialog stays open with its edits.
        const SaveOutcome saved = SaveAskingOverwrite(dialog, what, save).outcome;
        if (saved == SaveOutcome::Changed)
            return;
        if (saved == SaveOutcome::Gone) {
            MessageBox::show(dialog, QString(), QStringLiteral("Settings not found in database!"));
            return;
        }
    } catch (...) {
        // Any exception from either save attempt or from the question box ends up here, and the
        // dialog stays open.
        ReportDatabaseError(dialog);
        return;
    }
    // Reached for every outcome other than Changed and Gone, and only when no exception occurred.
    ShowSubtitle(QStringLiteral("Settings have been saved!"), 3, 28);
    dialog->accept();
}

SaveResult SaveAskingOverwrite(QWidget *parent, const QString &what,
                                const std::function<SaveResult(bool overwrite)> &save, bool nameParts)
{
    // The first attempt never overwrites. Only a Changed result, meaning another desk edited the
    // row, leads to the question.
    SaveResult first = save(false);
    if (first.outcome != SaveOutcome::Changed)
        return first;
    // The question names the changed parts only when nameParts is set; otherwise OverwriteQuestion
    // gets an empty list.
    if (MessageBox::show(parent, QStringLiteral("Ardena II"),
                         OverwriteQuestion(what, nameParts ? first.changedMeanwhile : QStringList()),
                         MessageBox::Buttons::YesNo)
        != MessageBox::Answer::Yes)
        return first;
    // The second attempt overwrites, and its result, not the first one, goes back to the caller.
    return save(true);
}
