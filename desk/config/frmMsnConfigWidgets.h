// frmMsnConfigWidgets: small widget helpers and the file-open seam of the MSN configuration window.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QWidget;

// The small picture of a button action (1 open, 2 print, 3 explore, 4 call);
// none for 0 or anything else.
QIcon MsnConfigActionPicture(int action);

// A multi-line box stops where its text, once stored with CR LF line
// breaks, would be longer than its column.
void MsnConfigCapPlainText(QPlainTextEdit *box, int storedChars);

// Selects the whole text of a line box whenever it receives the focus and
// is not empty.
void MsnConfigSelectAllOnFocus(QWidget *lineBox);

// The file-open dialog: the chosen file's full path, nothing for Cancel.
using MsnConfigFileOpenFn =
    std::function<std::optional<QString>(QWidget *parent, const QString &title, const QString &filter)>;
MsnConfigFileOpenFn &MsnConfigFileOpen();
