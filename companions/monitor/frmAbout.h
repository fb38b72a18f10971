// frmAbout: the monitor's about box with its version and the TAPI server and own line it found.
#pragma once

#include "companions/monitor/MonitorState.h"

#include <QDialog>

class QLabel;
class QWidget;

namespace monitor {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(const MonitorState &state, QWidget *parent = nullptr);

    void Form_Load();

    QWidget *Frame1;
    QLabel *Image1, *Label1, *lblAboutVersion, *lblInfos;

private:
    const MonitorState &state_;
};

} // namespace monitor
