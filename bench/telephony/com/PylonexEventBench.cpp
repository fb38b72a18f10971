// Call events from the fake CTI server to a sink on the creating thread: rate, latency, and a reply behind a flood.
//
// Run by hand: build/bin/pylonex_event_bench [events] [flood MB]. The latency
// runs from the server's write (a stamp carried in LOCALNR) to the sink's
// Invoke. The reply behind a flood of call events is set against a plain
// read of the same bytes from a loopback socket, measured in the same run.
#include "platform/com/Bstr.h"
#include "telephony/com/CApplication.h"
#include "telephony/cti/ETagMessage.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/telephony/com/ComTestSupport.h"
#include "tests/telephony/cti/CtiTestSupport.h"

#include <QCoreApplication>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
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

// Call events of about mb megabytes, each with a long remote contact.
std::string floodOfEvents(int mb)
{
    const std::string contact = ETagMessage::EscapeText("<CurrentNumberSC>0301234</CurrentNumberSC><DisplayName>"
                                                        + std::string(2000, 'n') + "</DisplayName>");
    std::string flood;
    for (int call = 1; flood.size() < std::size_t(mb) * 1000 * 1000; ++call)
        for (const char *event : {"CNCALLOFFERING", "CNCALLDESTROYED"})
            flood += FakeCtiServer::EventLine(event, {{"LINEID", FakeCtiServer::Number(1)},
                                                      {"CALLID", FakeCtiServer::Number(call)},
                                                      {"LOCALNR", "555"},
                                                      {"REMOTECONTACT", contact}});
    return flood;
}

// The yardstick: the same bytes written to a loopback socket and read whole.
double plainReadSeconds(const std::string &bytes)
{
    nettest::LoopbackPeer server;
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(server.Port()));
    inet_pton(AF_INET, server.Host().c_str(), &a.sin_addr);
    if (connect(client, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || !server.Accept()) {
        close(client);
        return -1;
    }
    const auto start = Clock::now();
    std::thread writer([&] { server.Write(bytes); });
    std::vector<char> buffer(1 << 16);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = recv(client, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    writer.join();
    close(client);
    return seconds;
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

    // A request whose reply comes behind a flood of events: the request
    // waits while the flood is read, and takes the reply, not an empty one.
    const int floodMb = argc > 2 ? std::atoi(argv[2]) : 40;
    const std::string flood = floodOfEvents(floodMb);
    fake.Reply("GETNUMUSERMESSAGES", {{"NUMMESSAGES", FakeCtiServer::Number(3)}, {"REPLY", FakeCtiServer::Number(0)}});
    fake.Precede("GETNUMUSERMESSAGES", flood);
    LONG count = 0;
    const auto asked = Clock::now();
    const HRESULT answer = app->get_UserMessageCount(&count);
    const double replySeconds = std::chrono::duration<double>(Clock::now() - asked).count();
    const double plainSeconds = plainReadSeconds(flood);
    std::printf("reply behind %d MB of events: %s %ld after %.3f s; plain read of the same bytes %.3f s "
                "(ratio %.1f)\n",
                floodMb, answer == S_OK ? "answered" : "failed", long(count), replySeconds, plainSeconds,
                plainSeconds > 0 ? replySeconds / plainSeconds : 0.0);

    cp->Release();
    cpc->Release();
    line->Release();
    app->Release();
    return 0;
}
