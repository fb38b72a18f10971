// SpooledPrintJob: a printed message as a PDF document, written to a job file and handed to the CUPS queue.
#include "desk/core/print/SpooledPrintJob.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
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

SpooledPrintJob::SpooledPrintJob(const QPrinter &printer)
    : m_printerName(printer.printerName()), m_title(printer.docName()), m_writer(&m_document)
{
    m_document.open(QIODevice::WriteOnly);
    m_writer.setPageLayout(printer.pageLayout());
    m_writer.setResolution(printer.resolution());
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
    // The queue reads the whole file before the call returns.
    const int job = cupsPrintFile(m_printerName.toLocal8Bit().constData(),
                                  QFile::encodeName(file.fileName()).constData(), m_title.toLocal8Bit().constData(), 0,
                                  nullptr);
    if (job <= 0) {
        error = QStringLiteral("the printer queue refused the job (") + QString::fromLocal8Bit(cupsLastErrorString())
                + QStringLiteral(")");
        return false;
    }
    return true;
}
