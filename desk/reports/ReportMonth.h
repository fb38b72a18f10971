// ReportMonth: the month and year lists of the reports and the date bounds of the chosen month.
#pragma once

#include <QString>
#include <QStringList>

// "January" .. "December".
QStringList MonthNames();
// Seven years as text, from currentYear - 5 up to currentYear + 1.
QStringList YearEntries(int currentYear);

// The month as the reports query it: 'Y-MM-01' to 'Y-MM-31' for every month;
// the server compares the column as a date, so day 31 of a shorter month
// still lies before the first day of the next one.
struct MonthBounds {
    QString from;
    QString to;
};
// yearIndex: entry of YearEntries(currentYear); monthIndex: 0 for January.
MonthBounds MonthBoundsOf(int currentYear, int yearIndex, int monthIndex);
