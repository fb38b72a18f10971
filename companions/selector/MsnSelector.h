// MsnSelector: the selector's settings, its MSN buttons from the database and its starts of the desk.
#pragma once

#include "common/db/Connection.h"
#include "companions/selector/DeskStarter.h"

#include <QPoint>
#include <QString>
#include <vector>

namespace selector {

constexpr int ButtonCount = 15;
constexpr int MsnSlots = 1001;

struct StoredEdges {
    double top = 0, left = 0; // twips
};

// What a button shows: its MSN and enabled, or "---" and disabled.
struct ButtonFace {
    QString caption;
    bool enabled;
};

class MsnSelector {
public:
    enum class StartResult { Ready, NoConfiguration };

    explicit MsnSelector(QString iniFilePath, DeskStarter starter = DeskStarter());

    // Top (PosX) and left (PosY) edge in twips from "ar-selector" as stored
    // (any size); 0 when a key is missing or not a number.
    StoredEdges ReadPosition() const;
    void SavePosition(int topTwips, int leftTwips) const;

    // Reads the host, logs on as ardena_user (kept open until the end) and
    // fills buttonMSN from `msn` in the server's order. NoConfiguration when
    // the host is empty; a database failure throws db::Error.
    StartResult Start();

    ButtonFace Face(int index) const;
    const std::vector<QString> &ButtonMsns() const { return buttonMSN_; }

    // "/forcecon" and the caption of button index; the logo: no argument.
    std::optional<StartFailure> StartDeskFor(const QString &caption) const;
    std::optional<StartFailure> StartDeskManual() const;

    const QString &IniFilePath() const { return iniFilePath_; }

private:
    QString iniFilePath_;
    DeskStarter starter_;
    db::Connection connection_;
    std::vector<QString> buttonMSN_;
};

} // namespace selector
