// Printing a message on a real printer queue (private CUPS, PDF printer as default) and its rows.
#include "desk/core/PrintedMessage.h"
#include "desk/core/DefaultPrinter.h"
#include "desk/mail/clsSendMail.h"
#include "tests/desk/core/SendTestSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TimeBounds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using test::TestDatabase;

namespace {

QString cupsDir() { return qEnvironmentVariable("ARDENA_TEST_STATE_DIR") + "/cups"; }

QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The one PDF the queue wrote, once the queue is empty.
QString waitForPdf() {
    QDir out(cupsDir() + "/out");
    for (int i = 0; i < 300; ++i) {
        const QStringList pdfs = out.entryList({"*.pdf"}, QDir::Files);
        if (pdfs.size() == 1
            && run("lpstat", {"-h", cupsDir() + "/cups.sock", "-o"}).trimmed().isEmpty())
            return out.filePath(pdfs.first());
        QThread::msleep(100);
    }
    return {};
}

// The private cupsd held by SIGSTOP: it takes connections and answers
// nothing. Resumed when the guard goes, and in any case after a minute so
// that a desk that waits without limit comes back to be judged.
class StoppedCups {
public:
    StoppedCups() {
        QFile file(cupsDir() + "/server.pid");
        if (file.open(QIODevice::ReadOnly))
            m_pid = file.readAll().trimmed().toInt();
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_lock);
            m_done.wait_for(lock, std::chrono::seconds(60), [this] { return m_over; });
            resume();
        });
    }
    ~StoppedCups() {
        {
            std::lock_guard lock(m_lock);
            m_over = true;
        }
        m_done.notify_all();
        m_watchdog.join();
    }
    bool stop() { return m_pid > 0 && ::kill(m_pid, SIGSTOP) == 0; }

private:
    void resume() { if (m_pid > 0) ::kill(m_pid, SIGCONT); }
    int m_pid = 0;
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_watchdog;
};

// How long events posted to the main thread from another thread, every
// 0.25 s, waited to be handled: the window's answer time to outside input.
class AnswerProbe {
public:
    AnswerProbe()
        : m_poster([this] {
              while (!m_stop) {
                  QElapsedTimer posted;
                  posted.start();
                  QMetaObject::invokeMethod(&m_receiver, [this, posted] {
                      m_longest = std::max<qint64>(m_longest, posted.elapsed());
                  }, Qt::QueuedConnection);
                  std::this_thread::sleep_for(std::chrono::milliseconds(250));
              }
          }) {}
    ~AnswerProbe() { finish(); }
    // The longest wait, once the posting stopped and what was posted ran.
    qint64 finish() {
        if (m_poster.joinable()) {
            m_stop = true;
            m_poster.join();
            QCoreApplication::processEvents();
        }
        return m_longest;
    }

private:
    QObject m_receiver;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_longest{0};
    std::thread m_poster;
};

QStringList words(const QString &text) { return text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts); }

class PrintedMessageDbTest : public testing::Test {
protected:
    void SetUp() override {
        QtTestApp();
        qputenv("CUPS_SERVER", (cupsDir() + "/cups.sock").toUtf8());
        QDir(cupsDir() + "/out").removeRecursively();
        QDir().mkpath(cupsDir() + "/out");
        sendtest::StartDesk();
    }
    void TearDown() override { dbConnection.Close(); }

    // A send with only Print ticked (and the e-mail list as loaded), of what
    // the operator typed.
    bool sendPrint(sendtest::RecordingView &view, const std::function<void(CallInputs &)> &typed = {},
                   SendMessage::OpenPrinter openPrinter = OpenDefaultPrinter) {
        clsSendMail mail;
        in = sendtest::BakerCall();
        in.msgType = {0, 0, 0, 1};
        if (typed)
            typed(in.call);
        SendMessage send(
            mail, view,
            [this](int type, int langId, const QString &a, const QString &n) {
                return ExpandStoredMessage(in.call, type, langId, a, n);
            },
            [](clsSendMail &) { ADD_FAILURE() << "no mail for a print-only send"; }, std::move(openPrinter));
        return send.Send(in);
    }

    // Right edge allowed for a line, and left edge of the text, in points.
    static std::pair<double, double> bounds() {
        QPrinter printer(QPrinter::HighResolution);
        const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
        const double mm = 72.0 / 25.4;
        return {paint.left() + paint.width() - PrintedMessage::RightSpareMm * mm,
            paint.left() + PrintedMessage::LeftMm * mm};
    }

    SendInputs in;
};

TEST_F(PrintedMessageDbTest, PrintsEveryWordWithinTheWidthAndRecordsThePrintout) {
    QString error;
    ASSERT_NE(OpenDefaultPrinter(error), nullptr) << "CUPS default printer not reached: " << error.toStdString();
    sendtest::RecordingView view;
    ASSERT_TRUE(sendPrint(view));
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(view.dialog, (QStringList{"show:Sending message to printer...", "hide"}));
    ASSERT_FALSE(view.progress.empty());
    EXPECT_EQ(view.progress.back(), (std::pair<int, QString>{100, " 100"}));

    const QString pdf = waitForPdf();
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = TestDatabase::scalar("select Text from ardena_client.msg_outbox where MessageType=3");
    ASSERT_TRUE(text.contains("Telephone message for Baker & Sons Plumbing")) << text.toStdString();
    EXPECT_EQ(words(run("pdftotext", {pdf, "-"})), words(text));

    const QString boxes = run("pdftotext", {"-bbox", pdf, "-"});
    const auto [right, left] = bounds();
    QRegularExpression word("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"");
    int seen = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        EXPECT_LE(m.captured(2).toDouble(), right + 0.5);
        EXPECT_GE(m.captured(1).toDouble(), left - 0.5);
        ++seen;
    }
    EXPECT_EQ(seen, words(text).size());

    EXPECT_EQ(TestDatabase::scalar("select concat_ws('|', MsgContentID = (select max(ID) from ardena_user.msg_content), "
                                   "MSN, CompName, LangID, Recipient, RecipientDisplayName, Subject, MsgSent, "
                                   "DateSent = MsgDate) from ardena_client.msg_outbox"),
        "1|0301234501|Baker & Sons Plumbing|1||||1|1");
    EXPECT_EQ(TestDatabase::scalar("select concat_ws('|', LogLevel, MSN, CallerNr) from ardena_user.globallogs "
                                   "where LogEvent='printed message'"),
        "1|0301234501|0307654321");
    EXPECT_EQ(TestDatabase::scalar("select concat_ws('|', Email, SMS, Fax, Print) from ardena_user.msnlogs "
                                   "where Print=1"),
        "1|0|0|1");
}

// A full temp folder: the job file cannot be written. The desk says so as for
// any printer failure and records nothing as printed; the queue gets no job.
TEST_F(PrintedMessageDbTest, AFullTempFolderIsAPrinterErrorAndNothingIsRecordedAsPrinted) {
    testsupport::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << "mounting a file system needs root";
    ASSERT_TRUE(disk.fill());
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.path(QString())));
    sendtest::RecordingView view;
    const bool sent = sendPrint(view);
    qputenv("TMPDIR", oldTemp);
    ASSERT_TRUE(sent);

    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "Printer error: the print job could not be written (No space left on device)");
    EXPECT_EQ(TestDatabase::scalar("select group_concat(concat_ws('|', LogLevel, LogEvent)) from ardena_user.globallogs"),
        "2|Printer error: the print job could not be written (No space left on device)");
    EXPECT_EQ(TestDatabase::scalar("select concat_ws('|', MessageType, MsgSent) from ardena_client.msg_outbox"), "3|0");
    EXPECT_TRUE(run("lpstat", {"-h", cupsDir() + "/cups.sock", "-o"}).trimmed().isEmpty());
    EXPECT_TRUE(QDir(cupsDir() + "/out").entryList({"*.pdf"}, QDir::Files).isEmpty());
}

// A print server that takes connections and never answers, asked for the
// default printer or handed the job: the desk waits a limited time with its
// windows answering, then it is a printer error and nothing counts as printed.
TEST_F(PrintedMessageDbTest, AStoppedPrintServerIsAPrinterErrorWithinTheLimit) {
    for (const bool stopAfterLookup : {false, true}) {
        SCOPED_TRACE(stopAfterLookup ? "stopped before the job went to the queue" : "stopped before the lookup");
        sendtest::StartDesk();
        StoppedCups cups;
        if (!stopAfterLookup) {
            ASSERT_TRUE(cups.stop());
        }
        bool stoppedLate = !stopAfterLookup;
        AnswerProbe probe;
        QElapsedTimer took;
        took.start();
        sendtest::RecordingView view;
        const bool sent = sendPrint(view, {}, [&](QString &error) {
            std::unique_ptr<PrintJob> job = OpenDefaultPrinter(error);
            if (stopAfterLookup)
                stoppedLate = cups.stop();
            return job;
        });
        const qint64 tookMs = took.elapsed();
        const qint64 longestAnswer = probe.finish();
        ASSERT_TRUE(stoppedLate) << "the default printer was not found";
        ASSERT_TRUE(sent);
        EXPECT_TRUE(test::endedByItsLimit(tookMs, test::msOf(printerAnswerLimit)));
        // A window held by the wait would be silent for the whole limit.
        EXPECT_TRUE(test::endedBeforeItsLimit(longestAnswer, test::msOf(printerAnswerLimit)))
            << "the window did not answer for " << longestAnswer << " ms";

        const QString why = "Printer error: the printer did not answer within 15 seconds";
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].text, why);
        EXPECT_EQ(TestDatabase::scalar("select group_concat(concat_ws('|', LogLevel, LogEvent)) from "
                                       "ardena_user.globallogs"),
            "2|" + why);
        EXPECT_EQ(TestDatabase::scalar("select concat_ws('|', MessageType, MsgSent) from ardena_client.msg_outbox"),
            "3|0");
    }
}

// The call window asks for the printers at start-up: a stopped print server
// leaves Print offered after the limit, the window answering meanwhile.
TEST_F(PrintedMessageDbTest, AStoppedPrintServerKeepsThePrinterListWaitingNoLongerThanTheLimit) {
    ASSERT_EQ(AvailablePrinterNames(), QStringList{"PDF"});
    StoppedCups cups;
    ASSERT_TRUE(cups.stop());
    AnswerProbe probe;
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(AvailablePrinterNames(), std::nullopt);
    EXPECT_TRUE(test::endedByItsLimit(took.elapsed(), test::msOf(printerAnswerLimit)));
    EXPECT_TRUE(test::endedBeforeItsLimit(probe.finish(), test::msOf(printerAnswerLimit)))
        << "the window did not answer meanwhile";
}

// The note box gives LF line ends inside a template with CR LF: every line
// the operator typed is a line on paper.
TEST_F(PrintedMessageDbTest, ANoteOnTwoLinesPrintsOnTwoLines) {
    db::Connection root;
    TestDatabase::connectRoot(root, "ardena_master");
    root.Execute("update `message` set Text=? where LangID=1 and MessageType=3", {"Note:\r\n%MoreInfos%\r\nEnd"});
    sendtest::RecordingView view;
    ASSERT_TRUE(sendPrint(
        view, [](CallInputs &call) { call.moreInfos = "First line of the note\nSecond line of the note"; }));
    const QString pdf = waitForPdf();
    ASSERT_FALSE(pdf.isEmpty());
    QStringList lines = run("pdftotext", {"-layout", pdf, "-"}).split(QRegularExpression("[\r\n\f]+"));
    for (QString &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    EXPECT_EQ(lines, (QStringList{"Note:", "First line of the note", "Second line of the note", "End"}));
}

// Paper renders no markup: a print template that begins with "<" still
// prints the typed values as typed, never as "&amp;" or "&lt;".
TEST_F(PrintedMessageDbTest, TypedTextPrintsAsTypedUnderAMarkupTemplate) {
    db::Connection root;
    TestDatabase::connectRoot(root, "ardena_master");
    root.Execute("update `message` set Text=? where LangID=1 and MessageType=3",
        {"<p>Printed note</p>\r\nCaller: %CallerPerson%"});
    sendtest::RecordingView view;
    ASSERT_TRUE(sendPrint(view, [](CallInputs &call) { call.callerPerson = "Bob & Co <Smith>"; }));
    const QString pdf = waitForPdf();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(run("pdftotext", {pdf, "-"}).contains("Caller: Bob & Co <Smith>"));
    EXPECT_EQ(TestDatabase::scalar("select Text from ardena_client.msg_outbox where MessageType=3"),
        QString("<p>Printed note</p>\r\nCaller: Bob & Co <Smith>"));
}

TEST_F(PrintedMessageDbTest, ALongTextGoesOnOnTheNextPageAndLosesNoCharacter) {
    QString longText;
    for (int i = 1; i <= 90; ++i)
        longText += QString("Line %1 of a long note, with enough words to wrap it at least once on the page width "
                            "of the printer\r\n")
                        .arg(i);
    const QString unbroken = QString("x").repeated(60) + QString("y").repeated(60) + QString("z").repeated(60);
    longText += unbroken;
    db::Connection root;
    TestDatabase::connectRoot(root, "ardena_master");
    root.Execute("update `message` set Text=? where LangID=1 and MessageType=3", {longText});

    sendtest::RecordingView view;
    ASSERT_TRUE(sendPrint(view));
    const QString pdf = waitForPdf();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_GE(run("pdfinfo", {pdf}).section("Pages:", 1).trimmed().section('\n', 0, 0).toInt(), 4);
    const QString printed = run("pdftotext", {pdf, "-"});
    EXPECT_TRUE(printed.contains("Line 90 of a long note"));
    // The word too wide for a line comes out in pieces, every character kept.
    const QString lastLines = printed.mid(printed.indexOf("xxxx"));
    EXPECT_EQ(words(lastLines).join(""), unbroken);
    EXPECT_GT(words(lastLines).size(), 1);
    EXPECT_EQ(view.progress.back().first, 100);
}

} // namespace
