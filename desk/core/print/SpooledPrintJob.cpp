// SpooledPrintJob: a printed message as a PDF document, written to a job file and handed to the CUPS queue.
#include "desk/core/print/SpooledPrintJob.h"

#include "desk/core/CallWithLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

// The two calls of the CUPS client library the job needs (libcups.so.2, as
// Qt's print support uses it).
extern "C" {
struct cups_option_s;
int cupsPrintFile(const char *name, const char *filename, const char *title, int num_options,
                  cups_option_s *options);
const char *cupsLastErrorString(void);
}

SpooledPrintJob::SpooledPrintJob(const PrinterSetup &printer)
    : m_printerName(printer.name), m_title(printer.docName), m_writer(&m_document)
{
    m_document.open(QIODevice::WriteOnly);
    m_writer.setPageLayout(printer.layout);
    m_writer.setResolution(printer.resolution);
    m_writer.setTitle(m_title);
}

bool SpooledPrintJob::Submit(QString &error)
{
    const QByteArray &document = m_document.data();
    if (document.isEmpty()) {
        error = QStringLiteral("the print job is empty");
        return false;
    }
    // Qt's own print engine writes its job file unchecked: a full temp
    // folder gave an empty job that was reported as printed.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/ardena-print-XXXXXX.pdf"));
    QString why;
    if (!file.open() || file.write(document) != document.size() || !file.flush())
        why = file.errorString();
    else if (::fsync(file.handle()) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    if (!why.isEmpty()) {
        error = QStringLiteral("the print job could not be written (") + why + QStringLiteral(")");
        return false;
    }
    // The queue reads the whole file before the call returns. Should the
    // answer come late, the job file may be gone by then and the job fails.
    struct Queued {
        int job = 0;
        QString why;
    };
    const QByteArray printer = m_printerName.toLocal8Bit();
    const QByteArray path = QFile::encodeName(file.fileName());
    const QByteArray title = m_title.toLocal8Bit();
    const std::optional<Queued> queued = CallWithLimit<Queued>(
        [printer, path, title] {
            const int job = cupsPrintFile(printer.constData(), path.constData(), title.constData(), 0, nullptr);
            return Queued{job, job > 0 ? QString() : QString::fromLocal8Bit(cupsLastErrorString())};
        },
        printerAnswerLimit);
    if (!queued) {
        error = PrinterSilentError();
        return false;
    }
    if (queued->job <= 0) {
        error = QStringLiteral("the printer queue refused the job (") + queued->why + QStringLiteral(")");
        return false;
    }
    return true;
}
