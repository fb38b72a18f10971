// Call events from the fake CTI server to a sink on the creating thread: rate and latency.
//
// Run by hand: build/bin/pylonex_event_bench [events]. The latency runs from
// the server's write (a stamp carried in LOCALNR) to the sink's Invoke.
#include "platform/com/Bstr.h"
#include "telephony/com/CApplication.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/telephony/com/ComTestSupport.h"
#include "tests/telephony/cti/CtiTestSupport.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

std::int64_t nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

class StampSink final : public StackSink {
public:
    HRESULT Invoke(DISPID, REFIID, LCID, std::uint16_t, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                   std::uint32_t *) override
    {
        const std::int64_t now = nowNs();
        ICall *call = nullptr;
        params->rgvarg[0].pdispVal->QueryInterface(IID_ICall, reinterpret_cast<void **>(&call));
        com::Bstr local;
        call->get_LocalNumber(local.out());
        call->Release();
        latencies.push_back(double(now - local.text().toLongLong()) / 1000.0);
        return S_OK;
    }
    std::vector<double> latencies; // microseconds
};

void pump(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void push(FakeCtiServer &fake)
{
    fake.PushEvent("CNCALLCONNECTED", {{"LINEID", FakeCtiServer::Number(1)},
                                       {"CALLID", FakeCtiServer::Number(5)},
                                       {"LOCALNR", std::to_string(nowNs())}});
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    const int events = argc > 1 ? std::atoi(argv[1]) : 20000;
    ctitest::App();
    ctitest::PrivateHives hives;
    FakeCtiServer fake;
    if (!fake.Start())
        return 1;
    fake.SetLines({{1, "Zentrale", "Zentrale", "20", 0x8}});
    fake.Reply("LINEDETAILS2", {{"PICKUPNUMBER", FakeCtiServer::Text("20")}, {"ACCESS", FakeCtiServer::Number(8)},
                                {"REPLY", FakeCtiServer::Number(0)}});
    IApplication *app = nullptr;
    pylonex::CApplication::create(IID_IApplication, reinterpret_cast<void **>(&app));
    com::Bstr host(QString::fromStdString(fake.Address()));
    app->SetServer(host.get(), fake.Port());
    if (FAILED(app->Connect()))
        return 1;
    ILine *line = nullptr;
    app->get_FirstLine(&line);
    line->Open();
    StampSink sink;
    IConnectionPointContainer *cpc = nullptr;
    IConnectionPoint *cp = nullptr;
    std::uint32_t cookie = 0;
    app->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&cpc));
    cpc->FindConnectionPoint(DIID__IApplicationEvents, &cp);
    cp->Advise(&sink, &cookie);

    // Rate: the server writes as fast as it can.
    const auto start = Clock::now();
    std::thread writer([&] {
        for (int i = 0; i < events; ++i)
            push(fake);
    });
    pump([&] { return int(sink.latencies.size()) >= events; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    writer.join();
    std::printf("burst: %d events in %.3f s = %.0f events/s\n", events, seconds, events / seconds);

    // Latency: one event at a time, the sink idle in between.
    sink.latencies.clear();
    const int samples = std::min(events, 2000);
    std::thread paced([&] {
        for (int i = 0; i < samples; ++i) {
            push(fake);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    pump([&] { return int(sink.latencies.size()) >= samples; });
    paced.join();
    std::printf("paced: %d events, latency median %.1f us, p99 %.1f us\n", samples,
                percentile(sink.latencies, 0.5), percentile(sink.latencies, 0.99));

    cp->Unadvise(cookie);
    cp->Release();
    cpc->Release();
    line->Release();
    app->Release();
    return 0;
}
