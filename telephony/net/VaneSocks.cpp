// VaneSocks: greeting, connect request and reply handling of the SOCKS5 handshake.
#include "telephony/net/VaneSocks.h"

#include <cstring>
#include <new>

#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneMessageOut.h"
#include "telephony/net/WinsockError.h"

VaneSocks::VaneSocks(const char* targetHost, int32_t targetPort)
    : m_strHost(targetHost ? targetHost : ""), m_lPort(targetPort)
{
}

VaneSocks::~VaneSocks() = default;

std::string VaneSocks::Greeting()
{
    return std::string("\x05\x01\x00", 3);
}

std::string VaneSocks::ConnectRequest(const std::string& host, int32_t port)
{
    // The length travels in one byte: a longer name cannot be asked for.
    if (host.empty() || host.size() > 255)
        return {};
    std::string request("\x05\x01\x00\x03", 4);
    request += static_cast<char>(host.size());
    request += host;
    request += static_cast<char>((port >> 8) & 0xFF);
    request += static_cast<char>(port & 0xFF);
    return request;
}

int32_t VaneSocks::ResultOfReply(uint8_t code)
{
    switch (code) {
    case 0: return 0;
    case 3: return WSAENETUNREACH;
    case 4: return WSAEHOSTUNREACH;
    case 6: return WSAETIMEDOUT;
    default: return WSAECONNREFUSED;
    }
}

uint32_t VaneSocks::ReplyLength(const char* bytes, uint32_t length)
{
    if (length < 4)
        return 0;
    switch (static_cast<uint8_t>(bytes[3])) {
    case 1: return 4 + 4 + 2;
    case 4: return 4 + 16 + 2;
    case 3: return length < 5 ? 0 : 4 + 1 + static_cast<uint8_t>(bytes[4]) + 2;
    default: return 0; // no such address type: Step refuses the reply
    }
}

void VaneSocks::OnConnected()
{
    const std::string request = ConnectRequest(m_strHost, m_lPort);
    if (request.empty()) {
        m_lState = kFinished;
        Finish(WSAEINVAL);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_dwFill = 0;
        m_lState = kGreetingSent;
    }
    Send(Greeting());
}

void VaneSocks::OnReceive(const char* bytes, uint32_t length)
{
    if (length >= kBufferSize)
        return;
    int32_t result = 0;
    std::string surplus;
    Action action;
    {
        std::lock_guard lock(m_lock);
        if (m_dwFill + length >= kBufferSize)
            m_dwFill = 0;
        std::memcpy(m_buffer + m_dwFill, bytes, length);
        m_dwFill += length;
        action = Step(&result, &surplus);
    }
    if (action == Action::SendRequest)
        Send(ConnectRequest(m_strHost, m_lPort));
    else if (action == Action::Finish)
        Finish(result, surplus);
}

// Runs under the lock on the collected bytes.
VaneSocks::Action VaneSocks::Step(int32_t* result, std::string* surplus)
{
    const auto byte = [this](uint32_t i) { return static_cast<uint8_t>(m_buffer[i]); };
    if (m_lState == kGreetingSent && m_dwFill >= 2) {
        m_lState = kFinished;
        if (byte(0) == 5 && byte(1) == 0) {
            m_lState = kRequestSent;
            m_dwFill = 0;
            return Action::SendRequest;
        }
        if (byte(0) == 5)
            m_dwFill = 0;
        *result = WSAECONNREFUSED;
        return Action::Finish;
    }
    if (m_lState == kRequestSent && m_dwFill >= 4 && byte(0) == 5) {
        *result = ResultOfReply(byte(1));
        // An address type that RFC 1928 does not define leaves the reply's
        // length unknown: the bytes after it cannot be told from the server's.
        const uint8_t type = byte(3);
        if (*result == 0 && type != 1 && type != 3 && type != 4)
            *result = WSAECONNREFUSED;
        if (*result == 0) {
            // The bound address belongs to the reply; what follows it is the
            // server's and goes to the real notify object.
            const uint32_t whole = ReplyLength(m_buffer, m_dwFill);
            if (whole == 0 || m_dwFill < whole)
                return Action::None;
            surplus->assign(m_buffer + whole, m_dwFill - whole);
        }
        m_lState = kFinished;
        return Action::Finish;
    }
    return Action::None;
}

void VaneSocks::OnDisconnected()
{
    m_lState = kFinished;
    Finish(WSAECONNREFUSED);
}

void VaneSocks::Send(const std::string& bytes)
{
    VaneCon* con = GetSafeVaneCon();
    if (!con)
        return;
    auto* message = new (std::nothrow) VaneMessageOut;
    if (message && message->SetData(bytes.data(), static_cast<uint32_t>(bytes.size())) == 0)
        con->SendMsg(message);
    else if (message)
        Release(message);
    Release(con);
}

// The first finish decides: a close that follows a refusal must not turn the
// proxy's answer into a different error while Connect reads it.
void VaneSocks::Finish(int32_t result, const std::string& surplus)
{
    if (m_bFinished.exchange(true))
        return;
    if (result == 0) {
        if (VaneCon* con = GetSafeVaneCon()) {
            con->CreateNotify();
            if (!surplus.empty()) {
                if (VaneNotify* notify = con->GetNotify()) {
                    notify->OnReceive(surplus.data(), static_cast<uint32_t>(surplus.size()));
                    Release(notify);
                }
            }
            Release(con);
        }
    }
    m_lResult = result;
    // Done with the connection: without this the two would hold each other.
    SetCon(nullptr);
    m_evDone.Set();
}
