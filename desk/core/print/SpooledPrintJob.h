// SpooledPrintJob: a printed message as a PDF document, written to a job file and handed to the CUPS queue.
#pragma once

#include "desk/core/DefaultPrinter.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QString>

class SpooledPrintJob final : public PrintJob {
public:
    // The document takes the printer's page layout and resolution.
    explicit SpooledPrintJob(const PrinterSetup &printer);

    QPagedPaintDevice &Device() override { return m_writer; }
    // Writes the document to a job file in the temp folder, every write
    // checked, and prints that file on the printer's queue, waiting for the
    // queue at most printerAnswerLimit.
    bool Submit(QString &error) override;

private:
    QString m_printerName;
    QString m_title;
    QBuffer m_document;
    QPdfWriter m_writer;
};
