// SmtpSettings: the SMTP and sender columns of the settings row, and the character sets offered for them.
#pragma once

#include "desk/config/EditCheck.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// The password is a secret: nothing here logs or prints it.
struct SmtpSettings {
    QString smtpServer;
    bool authentification = false;
    QString authUser;
    QString authPass;
    QString mailCopy;
    QString mailSender;
    QString mailSenderName;
    QString mailCharSet;
};

// The caption of the first box among server, sender and copy that holds a
// line break or another control character, "" when none does: their values
// go into mail headers and the SMTP dialogue as one line each.
QString SmtpMultiLineBox(const SmtpSettings &settings);

// Both make ardena_master the current database first.
// The first settings row; empty values when there is none. stored, when
// given, takes the row's columns as stored.
SmtpSettings LoadSmtpSettings(db::Connection &connection, RowTexts *stored = nullptr);
// Writes to the first row the columns whose value differs between shown
// (the dialog right after loading) and edited (without authentification user
// and password go empty, whatever the boxes hold), asking first (Changed)
// when another desk changed one of them since loaded; then, when it wrote
// any, logs "changed SMTP settings". Gone when there is no row: nothing is written or logged.
SaveResult SaveSmtpSettings(db::Connection &connection, const SmtpSettings &shown, const SmtpSettings &edited,
                            const RowTexts &loaded, bool overwrite = false);

// How both settings dialogs save the settings row: makes ardena_master
// current, writes the changed columns (SaveColumnEdits) and, once it wrote
// any, logs logEvent at level 1.
SaveResult SaveSettingsEdits(db::Connection &connection, const std::vector<ColumnEdit> &edits, bool overwrite,
                             const QString &logEvent);

// The character sets of the list, in its order, and the help box text:
// one line each, joined by CR LF.
const QStringList &MailCharSets();
QString MailCharSetHelp();
