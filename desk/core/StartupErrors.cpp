// Error box and error log entry of the start-up handler.
#include "desk/core/StartupErrors.h"

#include "common/db/Error.h"
#include "desk/core/DeskError.h"
#include "desk/core/DeskWindow.h"
#include "desk/core/GlobalLog.h"
#include "desk/core/modDeklaration.h"

#include <new>

// Rethrows the captured error so the catch clauses can sort it by type. bad_alloc must be caught
// before std::exception, its base, or it would be reported as InternalError with its what() text.
// Only db::Error fills lostConnection.
ErrorReport DescribeError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::Error &e) {
        return {e.number(), e.description(), e.LostConnection()};
    } catch (const DeskError &e) {
        return {e.number(), e.description()};
    } catch (const std::bad_alloc &) {
        return {OutOfMemory, QStringLiteral("Out of memory")};
    } catch (const std::exception &e) {
        return {InternalError, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {InternalError, QStringLiteral("Internal error")};
    }
}

QString ErrorMessageText(const ErrorReport &report, const QString &host)
{
    // Either case replaces the error's own number and description with the host text. The port in
    // the text is fixed, not read from the connection.
    if (report.number == db::ConnectFailed || report.lostConnection)
        return QStringLiteral("Connection to MySQL server '") + host + QStringLiteral("' on port 3306 failed.\r\n")
               + QStringLiteral("Please check your settings!");
    return QStringLiteral("Error #") + QString::number(report.number) + QStringLiteral(" occured!\r\n") + report.description;
}

void ReportError(DeskWindow &window, std::exception_ptr error)
{
    const ErrorReport report = DescribeError(error);
    // The box comes first, so neither the early return nor a failing log write can keep it from
    // being shown.
    window.ShowMessage(QString(), ErrorMessageText(report, sqlServerHost));
    if (report.number >= 40000 || !dbConnection.IsOpen())
        return;
    try {
        WriteGlobalLog(QStringLiteral("program error #") + QString::number(report.number) + QStringLiteral(" / ")
                           + report.description,
                       LogError, QString(), QString());
    } catch (...) {
        // The log is best effort here; the end must still come.
    }
}
