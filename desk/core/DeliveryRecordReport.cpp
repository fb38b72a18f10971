// DeliveryRecordReport: the box texts after a send or a close whose records did not all reach the database.
#include "desk/core/DeliveryRecordReport.h"

namespace {

// Builds the tail that both reports share. Each part opens with two CRLFs, so it reads as its own
// paragraph below what comes before. With nothing unstored and no error it returns an empty string
// and adds nothing.
QString unstoredRecords(const QStringList &unstored, const QString &databaseError) {
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (!unstored.isEmpty()) {
        text += crlf + crlf + QStringLiteral("These records could not be stored in the database:");
        // Each record goes on its own line after "- ". For example, {"call", "note"} gives the
        // heading, then "\r\n- call\r\n- note".
        for (const QString &record : unstored)
            text += crlf + QStringLiteral("- ") + record;
    }
    // The error paragraph does not depend on the list, so an error with no unstored records still
    // appears.
    if (!databaseError.isEmpty())
        text += crlf + crlf + QStringLiteral("Database error: ") + databaseError;
    return text;
}

} // namespace

QString DeliveryRecordReport(const QStringList &served, const QStringList &notServed, const QStringList &unstored,
    const QString &databaseError, const QStringList &perhapsServed) {
    const QString crlf = QStringLiteral("\r\n");
    QStringList lines;
    if (!served.isEmpty())
        lines << QStringLiteral("The message was delivered to: ") + served.join(QStringLiteral(", "));
    if (!perhapsServed.isEmpty())
        lines << QStringLiteral("It may have been delivered to: ") + perhapsServed.join(QStringLiteral(", "))
                + QStringLiteral(" (the mail server did not confirm it)");
    // The fallback line appears only when nobody was served or perhaps served. A non-empty
    // notServed does not suppress it.
    if (lines.isEmpty())
        lines << QStringLiteral("The message was delivered to nobody.");
    // The served, perhaps-served and not-delivered lines are joined by single CRLFs into one
    // block. For served {a, b} and notServed {c} this gives "The message was delivered to: a,
    // b\r\nIt was not delivered to: c".
    QString text = lines.join(crlf);
    if (!notServed.isEmpty())
        text += crlf + QStringLiteral("It was not delivered to: ") + notServed.join(QStringLiteral(", "));
    return text + unstoredRecords(unstored, databaseError);
}

QString ClosingRecordReport(const QStringList &noteStates, const QStringList &unstored, const QString &databaseError) {
    QString text = QStringLiteral("The call window was closed without sending a message.");
    // Each note state becomes its own paragraph after the opening sentence, in the order given.
    for (const QString &state : noteStates)
        text += QStringLiteral("\r\n\r\n") + state;
    return text + unstoredRecords(unstored, databaseError);
}

QString EndOfCallRecord() { return QStringLiteral("the end of this call: other desks may still show it as answered"); }
