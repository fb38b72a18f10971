// DeliveryRecordReport: the box texts after a send or a close whose records did not all reach the database.
#pragma once

#include <QString>
#include <QStringList>

// Who was served, who may have been (the mail server did not confirm), who
// was not, the records the database did not take and its first error, one
// part a paragraph.
QString DeliveryRecordReport(const QStringList &served, const QStringList &notServed, const QStringList &unstored,
    const QString &databaseError, const QStringList &perhapsServed = {});

// The close box's: what became of the window's unconfirmed notes, the
// records of the closing call window the database did not take, and its
// first error.
QString ClosingRecordReport(const QStringList &noteStates, const QStringList &unstored, const QString &databaseError);

// The record a call window's end removes: the answered row of its call.
QString EndOfCallRecord();
