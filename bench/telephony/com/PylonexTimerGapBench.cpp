// How long the application's thread goes without a timer firing while the server floods call events.
//
// Run by hand: build/bin/pylonex_timer_gap_bench [seconds]. A 100 ms timer on the
// thread that created Application; the largest gap between two firings while a
// slow handler takes a flood, as a ratio to the largest gap of the same timer
// with the connection idle (ratio_to_idle), measured in the same run.
#include "platform/com/Bstr.h"
#include "telephony/com/CApplication.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/fakes/cti/TwoLines.h"
#include "tests/telephony/com/ComTestSupport.h"
#include "tests/telephony/com/SlowHandler.h"
#include "tests/telephony/cti/CtiTestSupport.h"

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using Clock = std::chrono::steady_clock;

namespace {

// The largest gap between two firings of a 100 ms timer over this time.
Clock::duration LargestGap(std::chrono::seconds time)
{
    Clock::duration largest{};
    Clock::time_point last = Clock::now();
    QTimer timer;
    timer.callOnTimeout([&] {
        const auto now = Clock::now();
        largest = std::max(largest, now - last);
        last = now;
    });
    timer.start(100);
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
    return largest;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main(int argc, char **argv)
{
    const std::chrono::seconds time(argc > 1 ? std::atoi(argv[1]) : 10);
    ctitest::App();
    ctitest::PrivateHives hives;
    FakeCtiServer fake;
    if (!fake.Start())
        return 1;
    ServeTwoLines(fake);
    fake.Reply("GETNUMUSERMESSAGES", {{"NUMMESSAGES", FakeCtiServer::Number(3)}, {"REPLY", FakeCtiServer::Number(0)}});
    IApplication *app = nullptr;
    pylonex::CApplication::create(IID_IApplication, reinterpret_cast<void **>(&app));
    com::Bstr host(QString::fromStdString(fake.Address()));
    app->SetServer(host.get(), fake.Port());
    if (FAILED(app->Connect()))
        return 1;
    ILine *line = lineByNumber(app, QStringLiteral("20"));
    if (!line || FAILED(line->Open()))
        return 1;
    SlowHandler handler;
    handler.app = app;
    advise(app, &handler);

    const Clock::duration idle = LargestGap(time);
    fake.Flood(FloodLine);
    const Clock::duration flooded = LargestGap(time);
    fake.StopFlood();
    std::printf("largest gap of a 100 ms timer: idle %.1f ms, flooded %.1f ms (%llu events handled), "
                "ratio_to_idle %.2f\n",
                Ms(idle), Ms(flooded), static_cast<unsigned long long>(handler.handled), Ms(flooded) / Ms(idle));
    line->Release();
    app->Release();
    return 0;
}
