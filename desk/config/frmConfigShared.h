// frmConfigShared: what the configuration dialogs share: the code-page check, list selection, error box, saving a settings row.
#pragma once

#include "common/gui/WindowPlacement.h"
#include "desk/config/EditCheck.h"
#include "platform/gui/CloseBoxOnly.h"
#include "platform/gui/MessageBox.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class QDialog;
class QListWidget;
class QWidget;

// The selected entry of a single-selection list, -1 for none (the current
// row alone, which focus gives, is no selection).
int SelectedRow(const QListWidget *list);
// Tells of the database error being handled in a box.
void ReportDatabaseError(QWidget *parent);

// --- helpers of the message designer's windows
// Name and caption; the window takes its size once built (FitDesignWithinScreen).
void SetUpDesignerDialog(QDialog *dialog, const char *formName, const char *caption);
// The desk's error box (and log entry) for the error being handled; the
// window stays open with its edits.
void ReportDesignerError(QWidget *dialog);
// A question with Yes, No and Cancel and no icon; closing the box is Cancel.
MessageBox::Answer AskYesNoCancelBox(QWidget *parent, const QString &title, const QString &text);
// CentreOnOwner and FitDesignWithinScreen come from the window helpers every desk window uses.

// True when the databases can hold every text as typed. Otherwise a box
// names the characters they cannot hold, and the caller writes nothing and
// keeps its dialog open with the texts as they are.
bool TextsFitDatabase(QWidget *parent, const QStringList &texts);

// The input box for a text the databases are to hold: a text that does not
// fit is named in a box and asked for again, with what was typed. "" when
// cancelled.
QString AskDatabaseText(QWidget *parent, const QString &prompt, const QString &title, int maxLength,
                        const QString &defaultText = QString());

// How both settings dialogs save: save(overwrite) writes the row, asking
// first when another desk changed what it would write (SaveAskingOverwrite,
// about what); then the subtitle shows and the dialog closes. Without a row
// or on a database error a box tells, and the dialog stays open; so it does
// when the user keeps the other desk's change.
void SaveSettingsAndClose(QDialog *dialog, const QString &what,
                          const std::function<SaveResult(bool overwrite)> &save);

// Saves with save(false); when another desk changed what the save would
// write, asks whether to overwrite the what (naming the parts when
// nameParts) and, on Yes, saves with save(true). No gives Changed: nothing
// written, the window stays open with its edits. Gives the last save's result.
SaveResult SaveAskingOverwrite(QWidget *parent, const QString &what,
                                const std::function<SaveResult(bool overwrite)> &save, bool nameParts = true);
