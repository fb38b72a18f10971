// ReportLogon: a report's own logon beside the call window's, whose waits keep the window answering.
#pragma once

#include <functional>
#include <memory>

namespace db {
class Connection;
}

// Made like dbConnection's logon at its first use (and again after a failed
// one), so that a long or stalled report query never holds the call window's
// connection. While one of its statements waits for the server the window's
// events are taken; once stopped() holds (a Cancel) the statement is given up.
class ReportLogon {
public:
    explicit ReportLogon(std::function<bool()> stopped);
    ~ReportLogon();
    ReportLogon(const ReportLogon &) = delete;
    ReportLogon &operator=(const ReportLogon &) = delete;

    // The open logon; throws db::Error when it cannot be made.
    db::Connection &Get();

private:
    std::function<bool()> stopped_;
    std::unique_ptr<db::Connection> connection_;
};
