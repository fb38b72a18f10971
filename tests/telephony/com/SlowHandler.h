// A flood of call events and an application's event handler that takes its time, for tests and benchmarks.
#pragma once

#include "telephony/com/PylonexInterfaces.h"
#include "tests/telephony/com/ComTestSupport.h"
#include "tests/fakes/cti/FakeCtiServer.h"

#include <chrono>
#include <cstdint>
#include <string>

// Call events of 212 bytes each: line n offers (n even) or destroys (n odd)
// the call n / 2 + 1 on line 1, so no call is left over.
inline std::string FloodLine(std::uint64_t n)
{
    FakeCtiServer::Fields fields{{"LINEID", FakeCtiServer::Number(1)},
                                 {"CALLID", FakeCtiServer::Number(std::int32_t(n / 2 + 1))},
                                 {"LOCALNR", "555"},
                                 {"PAD", ""}};
    const char *event = n % 2 == 0 ? "CNCALLOFFERING" : "CNCALLDESTROYED";
    fields.back().second.assign(212 - FakeCtiServer::EventLine(event, fields).size(), 'p');
    return FakeCtiServer::EventLine(event, fields);
}

// An application's event handler that takes 50 us an event and asks for the
// user messages every kAskEvery events; it keeps counts only, so that its own
// memory does not grow with the flood.
class SlowHandler final : public StackSink {
public:
    static constexpr std::uint64_t kAskEvery = 5000;

    HRESULT Invoke(DISPID id, REFIID, LCID, std::uint16_t, DISPPARAMS *p, VARIANT *, EXCEPINFO *,
                   std::uint32_t *) override
    {
        if (id != DISPID_OnCallOffering && id != DISPID_OnCallDestroyed) {
            ++others;
            return S_OK;
        }
        LONG callId = 0;
        ICall *call = nullptr;
        if (p && p->cArgs == 1 && p->rgvarg[0].vt == VT_DISPATCH &&
            p->rgvarg[0].pdispVal->QueryInterface(IID_ICall, reinterpret_cast<void **>(&call)) == S_OK) {
            call->get_ID(&callId);
            call->Release();
        }
        const DISPID expected = handled % 2 == 0 ? DISPID_OnCallOffering : DISPID_OnCallDestroyed;
        misplaced += id != expected || callId != LONG(handled / 2 + 1);
        ++handled;
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (std::chrono::steady_clock::now() < end) {
        }
        if (asking && handled % kAskEvery == 0 && app) {
            ++asked;
            LONG count = -1;
            const HRESULT hr = app->get_UserMessageCount(&count);
            // An answer, or the request ended without one (the count then reads 0).
            if (hr == S_OK && count == 3)
                ++answered;
            else if (hr == S_OK && count == 0)
                ++ended;
            else
                ++wrong;
        }
        return S_OK;
    }

    IApplication *app = nullptr;
    bool asking = true;
    std::uint64_t handled = 0, misplaced = 0, others = 0;
    int asked = 0, answered = 0, ended = 0, wrong = 0;
};

