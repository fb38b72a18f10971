// MonitorTelephony: the monitor's Application with its events, the short logon that finds the own line.
#pragma once

#include "companions/events/ApplicationEventSink.h"
#include "companions/monitor/LineEvents.h"
#include "telephony/com/PylonexInterfaces.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace monitor {

// Makes one telephony Application; the program creates it by class id,
// tests hand in their own.
using ApplicationFactory = std::function<HRESULT(IApplication **)>;
HRESULT CreateApplicationByClassId(IApplication **out);

struct LineInfo {
    QString number;
    QString displayName;
};

// Holds eApp for the program's life and turns its events into calls of the
// handlers, on the thread that created it.
class MonitorTelephony {
public:
    struct Handlers {
        std::function<void(CallEvent, const CallInfo &)> onCall;
        std::function<void()> onDisconnect;
        std::function<void()> onReconnect;
    };

    explicit MonitorTelephony(ApplicationFactory factory = CreateApplicationByClassId);
    ~MonitorTelephony();
    MonitorTelephony(const MonitorTelephony &) = delete;
    MonitorTelephony &operator=(const MonitorTelephony &) = delete;

    void SetHandlers(Handlers handlers);

    // Creates eApp and listens to its events; the factory's result.
    HRESULT Create();
    bool Exists() const { return app_ != nullptr; }
    // SetServer, SetLogin and Connect on eApp.
    HRESULT Connect(const QString &host, int port, const QString &user, const QString &password);

    // A second Application, called by member name only: logs on, takes the
    // number of its first line, disposes of it. Nothing when it cannot.
    std::optional<QString> FindLocalLine(const QString &host, int port, const QString &user,
                                         const QString &password) const;

    // eApp's lines in the collection's order.
    std::vector<LineInfo> Lines() const;
    // Open on the line at 1-based position; its result.
    HRESULT OpenLine(int position) const;
    // A call from the line with that number text to a number.
    HRESULT MakeCall(const QString &fromLine, const QString &toNumber) const;
    // Redirects the active call of the line with that number text.
    HRESULT RedirectActiveCall(const QString &line, const QString &toNumber) const;

    // Dispose and release eApp (and stop its events).
    void Dispose();

private:
    ILine *lineByNumber(const QString &number) const;

    ApplicationFactory factory_;
    Handlers handlers_;
    IApplication *app_ = nullptr;
    std::unique_ptr<ApplicationEventSink> sink_;
    IConnectionPoint *point_ = nullptr;
    std::uint32_t cookie_ = 0;
};

} // namespace monitor
