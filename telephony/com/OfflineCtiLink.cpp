// The CTI link while the library is built without its CTI layer: every request goes unanswered.
#include "telephony/com/CApplication.h"

namespace pylonex {
namespace {

// Every request answers -1, which the CtiLink rules read as no reply, so the COM objects report
// connection errors for every request.
class OfflineCtiLink final : public CtiLink {
public:
    // An empty host leaves the earlier server and port unchanged, so Server and Port give the last
    // non-empty host set with its port.
    void SetServer(const std::string &host, int port) override
    {
        if (!host.empty()) {
            host_ = host;
            port_ = port;
        }
    }
    void SetLogin(const std::string &, const std::string &) override {}
    // -1 is the result for no server or a failed handshake.
    int Connect(int) override { return -1; }
    std::string Server() const override { return host_; }
    int Port() const override { return port_; }
    int LastLoginResult() const override { return -1; }
    int FirstLineId() override { return -1; }
    int NextLineId() override { return -1; }
    int LineDetails2(int, std::string &, std::string &, std::string &, std::uint32_t &) override { return -1; }
    int LineOpen(int) override { return -1; }
    int LineClose(int) override { return -1; }
    int LineNewCalls(int) override { return -1; }
    int LineMakeCall(int, const std::string &, int) override { return -1; }
    int LineSwapHold(int, int) override { return -1; }
    int LineMergeCalls(int, int, int) override { return -1; }
    int LineGetActiveCall(int) override { return -1; }
    int LineAnswerCall(int, int) override { return -1; }
    int LineDropCall(int, int) override { return -1; }
    int LineRedirectCall(int, int, const std::string &, int) override { return -1; }
    int LineConference(int, const std::string &, int) override { return -1; }
    // Sets count to 0 as well as answering -1.
    int GetNumUserMessages(int &count) override { return count = 0, -1; }
    int GetNextUserMessage(int &, std::string &) override { return -1; }
    int DeleteUserMessage(int) override { return -1; }
    int SendUserMessage(const std::string &, const std::string &) override { return -1; }
    void Stop() override {}
    void DisconnectAll() override {}

private:
    std::string host_;
    int port_ = 0;
};

} // namespace

// Takes the application but keeps no reference to it.
std::unique_ptr<CtiLink> makeCtiLink(CApplication &) { return std::make_unique<OfflineCtiLink>(); }

} // namespace pylonex
