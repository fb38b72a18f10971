// Releasing the Application off its creating thread and inside its own event: nothing freed is read, nothing left.
// Also run under valgrind (the _valgrind test), where a read of freed memory or a leak fails it.
#include "telephony/com/CApplication.h"
#include "telephony/com/VaneCTIApp3.h"
#include "telephony/cti/ETagMessage.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/fakes/cti/TwoLines.h"
#include "tests/telephony/com/ComTestSupport.h"
#include "tests/telephony/cti/CtiTestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using pylonex::CApplication;

namespace {

constexpr int kPeriodMs = 100; // the reconnect timer's, shortened
constexpr int kRounds = 20;

int openDescriptors() { return int(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()); }

class Release : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctitest::App();
        VaneCTIApp3::SetReconnectPeriod(kPeriodMs);
        ASSERT_TRUE(fake.Start());
        ServeTwoLines(fake);
    }
    void TearDown() override { VaneCTIApp3::SetReconnectPeriod(0); }

    // A connected Application made on the calling thread.
    IApplication *connected()
    {
        IApplication *app = nullptr;
        if (CApplication::create(IID_IApplication, reinterpret_cast<void **>(&app)) != S_OK)
            return nullptr;
        com::Bstr host(QString::fromStdString(fake.Address()));
        app->SetServer(host.get(), fake.Port());
        if (app->Connect() != S_OK) {
            app->Release();
            return nullptr;
        }
        return app;
    }

    ctitest::PrivateHives hives;
    FakeCtiServer fake;
};

// The Application lives on this thread, whose loop runs on for a few reconnect
// periods after another thread has released it.
TEST_F(Release, FromAnotherThreadLeavesNoTimerToFireOnFreedMemory)
{
    int afterFirst = 0;
    for (int round = 0; round < kRounds; ++round) {
        IApplication *app = connected();
        ASSERT_NE(app, nullptr) << "round " << round;
        std::thread([app] { app->Release(); }).join();
        ctitest::PumpUntil([] { return false; }, 3 * kPeriodMs);
        ASSERT_TRUE(fake.WaitForConnections(0));
        if (round == 0)
            afterFirst = openDescriptors();
    }
    EXPECT_EQ(openDescriptors(), afterFirst) << "descriptors left behind";
}

// A worker thread makes the Application, its sink releases it inside a call
// event and ends the worker's loop; the worker then ends.
TEST_F(Release, InsideAnEventOnAWorkerWhoseLoopEndsLeavesNothing)
{
    int afterFirst = 0;
    for (int round = 0; round < kRounds; ++round) {
        bool released = false;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            QEventLoop loop;
            IApplication *app = connected();
            if (!app)
                return;
            ILine *line = lineByNumber(app, "20");
            const bool open = line && line->Open() == S_OK;
            if (line)
                line->Release();
            EventSink sink;
            sink.onEvent = [&] {
                if (!app)
                    return;
                app->Release(); // the last reference, inside the event
                app = nullptr;
                released = true;
                loop.quit();
            };
            advise(app, &sink);
            if (open) {
                const std::string contact = ETagMessage::EscapeText("<CurrentNumberSC>0301</CurrentNumberSC>");
                fake.PushEvent("CNCALLOFFERING", {{"LINEID", FakeCtiServer::Number(1)},
                                                  {"CALLID", FakeCtiServer::Number(round + 1)},
                                                  {"REMOTECONTACT", contact}});
                QTimer::singleShot(nettest::kWaitMs, &loop, &QEventLoop::quit);
                loop.exec();
            }
            if (app)
                app->Release();
        }));
        worker->start();
        ASSERT_TRUE(worker->wait(2 * nettest::kWaitMs));
        ASSERT_TRUE(released) << "round " << round;
        ASSERT_TRUE(fake.WaitForConnections(0));
        if (round == 0)
            afterFirst = openDescriptors();
    }
    EXPECT_EQ(openDescriptors(), afterFirst) << "descriptors left behind";
}

} // namespace
