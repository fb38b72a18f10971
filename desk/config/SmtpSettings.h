// SmtpSettings: the SMTP and sender columns of the settings row, and the character sets offered for them.
#pragma once

#include "common/db/Param.h"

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
// The first settings row; empty values when there is none.
SmtpSettings LoadSmtpSettings(db::Connection &connection);
// Writes the columns to the first row (without authentification user and
// password go empty, whatever they hold) and logs "changed SMTP settings";
// false when there is no row, and nothing is written or logged.
bool SaveSmtpSettings(db::Connection &connection, const SmtpSettings &settings);

// The settings row as both settings dialogs write it: makes ardena_master
// current, writes "column=?" assignments (values as parameters) to the first
// row and logs logEvent at level 1; false when there is no row, and nothing
// is written or logged.
bool UpdateSettingsRow(db::Connection &connection, const QStringList &columns, const db::Params &values,
                       const QString &logEvent);

// The character sets of the list, in its order, and the help box text:
// one line each, joined by CR LF.
const QStringList &MailCharSets();
QString MailCharSetHelp();
