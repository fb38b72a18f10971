// ReportMonth: the month and year lists of the reports and the date bounds of the chosen month.
#include "desk/reports/ReportMonth.h"

QStringList MonthNames()
{
    return {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
            QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
            QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
            QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
}

QStringList YearEntries(int currentYear)
{
    QStringList years;
    // Entry i is the year currentYear - 5 + i, the same arithmetic MonthBoundsOf uses to turn an
    // index back into a year.
    for (int year = currentYear - 5; year <= currentYear + 1; ++year)
        years << QString::number(year);
    return years;
}

MonthBounds MonthBoundsOf(int currentYear, int yearIndex, int monthIndex)
{
    // Index 5 is currentYear itself; monthIndex 1 is padded to "02", so the bounds end in "-02-01"
    // and "-02-31". Neither index is range-checked here.
    const QString prefix = QString::number(currentYear + yearIndex - 5) + QLatin1Char('-')
                           + QStringLiteral("%1").arg(monthIndex + 1, 2, 10, QLatin1Char('0')) + QLatin1Char('-');
    return {prefix + QStringLiteral("01"), prefix + QStringLiteral("31")};
}
