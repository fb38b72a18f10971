// The library's CTI link: the Application's requests through its VaneCTIApp3.
#include "telephony/com/CApplication.h"
#include "telephony/com/VaneCTIApp3.h"
#include "telephony/cti/EMessageUserUser.h"

namespace pylonex {
namespace {

// Each CtiLink call is forwarded to the one VaneCTIApp3 this link creates. Text arguments are
// passed as C strings, and out parameters are copied from the fixed-width types VaneCTIApp3 fills.
class VaneCtiLink final : public CtiLink {
public:
    // The VaneCTIApp3 is created with a pointer to app and held in m_cti until the destructor
    // releases it; the link keeps no other state.
    explicit VaneCtiLink(CApplication &app) : m_cti(new VaneCTIApp3(&app)) {}
    // Released inside one of its own handlers, the handler's caller holds a
    // reference of its own and frees it when the handler has returned.
    ~VaneCtiLink() override { Release(m_cti); }

    void SetServer(const std::string &host, int port) override { m_cti->SetServer(host.c_str(), port); }
    void SetLogin(const std::string &user, const std::string &password) override
    {
        m_cti->SetLogin(user.c_str(), password.c_str());
    }
    // The second argument of VaneCTIApp3::Connect is always true here; the result is passed back
    // unchanged.
    int Connect(int clientApplication) override { return m_cti->Connect(clientApplication, true); }
    bool EndConnect() override { return m_cti->EndConnect(); }
    std::string Server() const override { return m_cti->Server(); }
    int Port() const override { return m_cti->Port(); }
    int LastLoginResult() const override { return m_cti->LastLoginResult(); }
    std::string StartError() const override { return m_cti->StartError(); }
    std::string LogonProblem() const override { return m_cti->LogonProblem(); }
    // The link keeps no position of its own, so whatever NextLineId continues from lives inside
    // VaneCTIApp3.
    int FirstLineId() override { return m_cti->FirstLineId(); }
    int NextLineId() override { return m_cti->NextLineId(); }
    int LineDetails2(int lineId, std::string &name, std::string &displayName, std::string &pickupNumber,
                     std::uint32_t &access) override
    {
        // VaneCTIApp3 writes a signed 32-bit value, so it goes through a temporary. The conversion
        // keeps the bit pattern: -1 becomes 4294967295.
        std::int32_t a = 0;
        const int result = m_cti->LineDetails2(lineId, &name, &displayName, &pickupNumber, &a);
        // access is assigned whatever result says; if the call wrote nothing, it gets the
        // temporary's 0.
        access = std::uint32_t(a);
        return result;
    }
    int LineOpen(int lineId) override { return m_cti->LineOpen(lineId); }
    int LineClose(int lineId) override { return m_cti->LineClose(lineId); }
    int LineNewCalls(int lineId) override { return m_cti->LineNewCalls(lineId); }
    int LineMakeCall(int lineId, const std::string &number, int numberFormat) override
    {
        return m_cti->LineMakeCall(lineId, number.c_str(), numberFormat);
    }
    int LineSwapHold(int lineId, int callId1) override { return m_cti->LineSwapHold(lineId, callId1); }
    int LineMergeCalls(int lineId, int callId1, int callId2) override
    {
        return m_cti->LineMergeCalls(lineId, callId1, callId2);
    }
    int LineGetActiveCall(int lineId) override { return m_cti->LineGetActiveCall(lineId); }
    int LineAnswerCall(int lineId, int callId) override { return m_cti->LineAnswerCall(lineId, callId); }
    int LineDropCall(int lineId, int callId) override { return m_cti->LineDropCall(lineId, callId); }
    int LineRedirectCall(int lineId, int callId, const std::string &number, int numberFormat) override
    {
        return m_cti->LineRedirectCall(lineId, callId, number.c_str(), numberFormat);
    }
    int LineConference(int lineId, const std::string &number, int numberFormat) override
    {
        return m_cti->LineConference(lineId, number.c_str(), numberFormat);
    }
    int GetNumUserMessages(int &count) override
    {
        // Same pattern as LineDetails2: the int32 goes through a temporary, and count is set even
        // when result reports failure.
        std::int32_t n = 0;
        const int result = m_cti->GetNumUserMessages(&n);
        count = n;
        return result;
    }
    int GetNextUserMessage(int &messageId, std::string &text) override
    {
        // A fresh record is filled by VaneCTIApp3. messageId and text are copied out regardless of
        // result, so without a write they carry the creation values 0 and the empty text.
        ERef<EMessageUserUser> record = ERef<EMessageUserUser>::Adopt(new EMessageUserUser);
        const int result = m_cti->GetNextUserMessage(record.get());
        messageId = record->messageId;
        text = record->messageText;
        return result;
    }
    int DeleteUserMessage(int messageId) override { return m_cti->DeleteUserMessage(messageId); }
    int SendUserMessage(const std::string &text, const std::string &phoneTo) override
    {
        // Only messageText and phoneTo are set. Every other field keeps its creation value:
        // dateSent is the local time of this construction, and the options stay at the values the
        // header says are not sent.
        ERef<EMessageUserUser> record = ERef<EMessageUserUser>::Adopt(new EMessageUserUser);
        record->messageText = text;
        record->phoneTo = phoneTo;
        return m_cti->SendUserMessage(record.get());
    }
    void Stop() override { m_cti->Stop(); }
    // Both pointer arguments are null and the middle one is 1, forwarded as they stand.
    void DisconnectAll() override { m_cti->Disconnect(nullptr, 1, nullptr); }

private:
    VaneCTIApp3 *m_cti;
};

} // namespace

// VaneCtiLink sits in an anonymous namespace, so this factory is the only way other files obtain
// one; the caller owns it through the unique_ptr.
std::unique_ptr<CtiLink> makeCtiLink(CApplication &app) { return std::make_unique<VaneCtiLink>(app); }

} // namespace pylonex
