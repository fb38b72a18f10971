// SummaryRange: the time ranges of the summary and the calendar captions.
#pragma once

#include <QDate>
#include <QString>

// optSummary: 0 last month, 1 this month, 2 total, 3 from... / to..., 4 on...
enum SummaryRangeOption { RangeLastMonth = 0, RangeThisMonth, RangeTotal, RangeFromTo, RangeOn };

struct DateRange {
    QDate from;
    QDate to; // included
};

// The range of the option on `today`; first and second are the calendars.
DateRange SummaryTimeRange(int option, const QDate &today, const QDate &first, const QDate &second);

// dd.mm.yyyy (day and month with two digits, the year as its number).
QString CalendarDateText(const QDate &date);
// The captions of optSummary(3) and optSummary(4).
QString FromToCaption(const QDate &first, const QDate &second);
QString OnCaption(const QDate &first);

// yyyy-mm-dd, as the summary's queries write dates.
QString SqlDate(const QDate &date);
