// The desk's error report: the message box of the start-up handler and, for the desk's own errors, a log entry.
#pragma once

#include <QString>

#include <exception>

class DeskWindow;

struct ErrorReport {
    int number = 0;
    QString description;
    bool lostConnection = false; // the server could not be reached or stopped answering
};

// Number and description of a caught error: db::Error and DeskError keep
// theirs; anything else is an internal error.
ErrorReport DescribeError(std::exception_ptr error);

// The box text: the connection failure (40003, or a connection lost during
// a statement) names the host, any other error its number and description.
QString ErrorMessageText(const ErrorReport &report, const QString &host);

// Shows the box and, for numbers below 40000, logs "program error #..." at
// level 2 when a connection is open. A failing log write is swallowed: it
// never stops the box or the end that follows.
void ReportError(DeskWindow &window, std::exception_ptr error);
