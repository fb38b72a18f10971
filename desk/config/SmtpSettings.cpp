// SmtpSettings: the SMTP and sender columns of the settings row, and the character sets offered for them.
#include "desk/config/SmtpSettings.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "desk/core/GlobalLog.h"

#include <algorithm>
#include <utility>

namespace {

// Every function in this file makes this database current before it reads or writes, so it finds
// the settings row whichever database the connection had current before.
const QString masterDatabase = QStringLiteral("ardena_master");

// Each character set with its help line.
const std::pair<const char *, const char *> charSets[] = {
    {"UTF-8", "UTF-8 Unicode, worldwide."},
    {"ISO-8859-1", "ISO-8859-1 Western Europe."},
    {"ISO-8859-2", "ISO-8859-2 Central Europe."},
    {"ISO-8859-3", "ISO-8859-3 Southern Europe."},
    {"ISO-8859-4", "ISO-8859-4 Baltic Rim."},
    {"ISO-8859-5", "ISO-8859-5 Cyrillic."},
    {"US-ASCII", "US-ASCII Basic english."},
    {"KOI8-R", "KOI8-R Russian."},
    {"WINDOWS-1251", "WINDOWS-1251 Cyrillic."},
    {"WINDOWS-1250", "WINDOWS-1250 Central Europe."},
    {"WINDOWS-1255", "WINDOWS-1255 Hebrew."},
};

} // namespace

// Checks server, then sender address, then copy, and returns the caption of the first box with a
// character in category Other_Control, which includes CR, LF and tab. For example, a sender
// holding "a@b" followed by CR LF returns "email sender address", even when the copy box also
// holds a break.
QString SmtpMultiLineBox(const SmtpSettings &settings)
{
    // The pointers look at the caller's strings without copying them, and the array order decides
    // which caption wins when several boxes hold control characters.
    const std::pair<const QString *, const char *> boxes[] = {
        {&settings.smtpServer, "SMTP server"},
        {&settings.mailSender, "email sender address"},
        {&settings.mailCopy, "email copy"},
    };
    for (const auto &[text, caption] : boxes)
        if (std::any_of(text->begin(), text->end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
            return QLatin1String(caption);
    // Callers test for an empty result, which means all three values fit on one line.
    return QString();
}

// The row is read from the first record the query returns.
SmtpSettings LoadSmtpSettings(db::Connection &connection, RowTexts *stored)
{
    connection.SelectDB(masterDatabase);
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `settings`"), connection);
    // stored is filled before any field is read, so it holds the row as the database held it,
    // which a later save compares against.
    if (stored)
        *stored = RowTextsOf(rs);
    // At the end (no row) every field reads "".
    auto field = [&rs](const char *name) { return rs.Fields(QLatin1String(name)).Value(); };
    SmtpSettings s;
    s.smtpServer = field("SMTPServer");
    // Only a stored 1 turns authentification on; 0, an empty field or any other number leaves it
    // off.
    s.authentification = field("SMTPAuthentification").toInt() == 1;
    s.authUser = field("SMTPAuthUser");
    s.authPass = field("SMTPAuthPass");
    s.mailCopy = field("MailCopy");
    s.mailSenderName = field("MailSenderName");
    s.mailSender = field("MailSender");
    // The value is copied as stored, with no check that it appears in MailCharSets.
    s.mailCharSet = field("MailCharSet");
    return s;
}

// Whether anything is logged depends only on result.wrote.
SaveResult SaveSettingsEdits(db::Connection &connection, const std::vector<ColumnEdit> &edits, bool overwrite,
                             const QString &logEvent)
{
    connection.SelectDB(masterDatabase);
    // The table holds one row: the first is the one the dialog showed.
    const SaveResult result = SaveColumnEdits(connection, {QStringLiteral("settings"), QString(), {}}, edits, overwrite);
    // A save that wrote no column leaves no log entry.
    if (result.wrote)
        WriteGlobalLog(logEvent, LogNotice, QString(), QString());
    return result;
}

namespace {

// The columns as a save writes them.
QStringList smtpColumnValues(const SmtpSettings &s)
{
    const bool auth = s.authentification;
    // With authentification off, user and password count as empty. For example, if shown has auth
    // on with user "x" and edited has auth off with user "x", the user values compare as "x" and
    // "", so the column is written empty.
    return {s.smtpServer,     auth ? QStringLiteral("1") : QStringLiteral("0"), auth ? s.authUser : QString(),
            auth ? s.authPass : QString(), s.mailCopy, s.mailSenderName, s.mailSender, s.mailCharSet};
}

} // namespace

SaveResult SaveSmtpSettings(db::Connection &connection, const SmtpSettings &shown, const SmtpSettings &edited,
                            const RowTexts &loaded, bool overwrite)
{
    // The columns, the names and the lists from smtpColumnValues are passed side by side, so each
    // position must describe the same column in all of them.
    static const QStringList columns{
        QStringLiteral("SMTPServer"), QStringLiteral("SMTPAuthentification"), QStringLiteral("SMTPAuthUser"),
        QStringLiteral("SMTPAuthPass"), QStringLiteral("MailCopy"), QStringLiteral("MailSenderName"),
        QStringLiteral("MailSender"), QStringLiteral("MailCharSet")};
    // These captions are the operator-facing names of the same columns, in the same order.
    static const QStringList names{
        QStringLiteral("SMTP server"), QStringLiteral("authentification"), QStringLiteral("username"),
        QStringLiteral("password"), QStringLiteral("email copy"), QStringLiteral("email sender name"),
        QStringLiteral("email sender address"), QStringLiteral("character set")};
    return SaveSettingsEdits(connection,
                             ColumnEdits(columns, names, smtpColumnValues(shown), smtpColumnValues(edited), loaded),
                             overwrite, QStringLiteral("changed SMTP settings"));
}

// The list is built once, on the first call, from charSets in table order, and the returned
// reference stays valid for the rest of the run.
const QStringList &MailCharSets()
{
    static const QStringList names = [] {
        QStringList list;
        for (const auto &[name, help] : charSets)
            list << QLatin1String(name);
        return list;
    }();
    return names;
}

// The help is built on every call in the same order as MailCharSets, so line i describes entry i
// of the list.
QString MailCharSetHelp()
{
    QStringList lines;
    for (const auto &[name, help] : charSets)
        lines << QLatin1String(help);
    return lines.join(QStringLiteral("\r\n"));
}
