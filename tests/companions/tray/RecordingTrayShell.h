// RecordingTrayShell: a notification area for tests that records every shell call and sends icon events.
#pragma once

#include "companions/tray/TrayShell.h"

#include <memory>
#include <vector>

namespace tray {

// Each Shell_NotifyIcon call is kept with a copy of the record. Install it for
// the forms a program creates with Install(); the returned pointer stays valid
// while that form lives.
class RecordingTrayShell final : public TrayShell {
public:
    struct Call {
        quint32 message;
        NotifyIconData data;
    };

    // 0x0105: NT 5.1 (wide record, balloons).
    explicit RecordingTrayShell(quint32 version = 0x0105u) : m_version(version) {}

    quint32 GetVersion() override { return m_version; }
    bool Shell_NotifyIcon(quint32 message, const NotifyIconData &data) override
    {
        calls.push_back({message, data});
        messageLog->push_back(message);
        return true;
    }
    void SetForegroundWindow() override { ++foregroundCalls; }
    void SetCallback(std::function<void(quint32)> callback) override { m_callback = std::move(callback); }

    // An icon event as the desktop would send it (WM_RBUTTONDOWN, ...).
    void Send(quint32 notification)
    {
        if (m_callback)
            m_callback(notification);
    }

    // The calls with NIM_MODIFY carrying one of the flags.
    std::vector<NotifyIconData> Modified(quint32 flag) const
    {
        std::vector<NotifyIconData> out;
        for (const Call &c : calls)
            if (c.message == NIM_MODIFY && (c.data.uFlags & flag))
                out.push_back(c.data);
        return out;
    }
    bool IconShown() const
    {
        bool shown = false;
        for (const Call &c : calls) {
            if (c.message == NIM_ADD)
                shown = true;
            else if (c.message == NIM_DELETE)
                shown = false;
        }
        return shown;
    }

    // Makes every form created afterwards use a new recording shell; *latest
    // points at the last one made. Uninstall() restores the desktop's.
    static void Install(RecordingTrayShell **latest, quint32 version = 0x0105u)
    {
        SetFactory([latest, version] {
            auto shell = std::make_unique<RecordingTrayShell>(version);
            if (latest)
                *latest = shell.get();
            return shell;
        });
    }
    static void Uninstall() { SetFactory({}); }

    std::vector<Call> calls;
    // The messages alone, kept for a test after the form (and its shell) is gone.
    std::shared_ptr<std::vector<quint32>> messageLog = std::make_shared<std::vector<quint32>>();
    int foregroundCalls = 0;

private:
    quint32 m_version;
    std::function<void(quint32)> m_callback;
};

} // namespace tray
