// SummaryRange: the time ranges of the summary and the calendar captions.
#include "desk/reports/SummaryRange.h"

// Option values follow SummaryRangeOption; each case derives both ends from `today` or the
// calendars, and the end date is part of the range.
DateRange SummaryTimeRange(int option, const QDate &today, const QDate &first, const QDate &second)
{
    const QDate monthStart(today.year(), today.month(), 1);
    switch (option) {
    // The day before this month's first is the last of the previous month, so its length comes
    // from the calendar: on the 15th of March the range runs from the 1st of February to the 28th
    // or 29th.
    case RangeLastMonth: return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case RangeThisMonth: return {monthStart, today};
    case RangeFromTo: return {first, second};
    case RangeOn: return {first, first};
    // RangeTotal and any option value outside the enum land here, on fixed bounds from 1900 to
    // 2999.
    default: return {QDate(1900, 1, 1), QDate(2999, 12, 31)};
    }
}

QString CalendarDateText(const QDate &date)
{
    // Day and month are padded to two digits, the year is not: day 5 of month 3 in year 812 gives
    // "05.03.812".
    return QStringLiteral("%1.%2.").arg(date.day(), 2, 10, QLatin1Char('0')).arg(date.month(), 2, 10, QLatin1Char('0'))
           + QString::number(date.year());
}

QString FromToCaption(const QDate &first, const QDate &second)
{
    return QStringLiteral("from ") + CalendarDateText(first) + QStringLiteral(" / to ") + CalendarDateText(second);
}

QString OnCaption(const QDate &first)
{
    return QStringLiteral("on ") + CalendarDateText(first);
}

QString SqlDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}
