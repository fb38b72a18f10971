// ReportLogon: a report's own logon beside the call window's, whose waits keep the window answering.
#include "desk/reports/ReportLogon.h"

#include "common/db/Connection.h"
#include "desk/core/modDeklaration.h"

#include <QCoreApplication>

ReportLogon::ReportLogon(std::function<bool()> stopped) : stopped_(std::move(stopped)) {}

ReportLogon::~ReportLogon() = default;

db::Connection &ReportLogon::Get()
{
    if (!connection_) {
        connection_ = std::make_unique<db::Connection>();
        connection_->SetWhileWaiting([this] {
            QCoreApplication::processEvents();
            return !stopped_();
        });
    }
    if (!connection_->IsOpen())
        connection_->OpenLike(dbConnection);
    return *connection_;
}
