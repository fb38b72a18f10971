// frmSubtitle: the overlay that shows a short notice above all windows at the bottom of the screen.
#pragma once

#include "platform/Clock.h"

#include <QWidget>

#include <vector>

class QLabel;

class frmSubtitle : public QWidget {
    Q_OBJECT
public:
    explicit frmSubtitle(QWidget *parent = nullptr);

    // Shows Text in both labels at FontSize points for Seconds seconds;
    // returns at once. The same text while it still shows changes nothing.
    void ShowSubtitle(const QString &text, int seconds, int fontSize);

    // The process-wide flag subtitleBusy: a non-empty text is showing.
    static bool busy();

    std::vector<QLabel *> lblText;
    ClockTimer *tmrTimeOut = nullptr;

    void lblText_Change(int index);
    void tmrTimeOut_Timer();

private:
    void Form_Load();
    // Cuts the window down to the pixels its two labels draw.
    void shapeToText();
};

// The subtitle window of the process (created on first use).
frmSubtitle &Subtitle();
void ShowSubtitle(const QString &text, int seconds, int fontSize);
