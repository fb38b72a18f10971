// frmPreview: the message view, one tab per message type, HTML texts shown rendered.
#pragma once

#include "desk/core/MessagePreview.h"

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>

#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

// A browser that renders HTML without scripts and without loading anything:
// no network, no local files, no following of links.
class SafeHtmlView : public QTextBrowser {
public:
    explicit SafeHtmlView(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
};

class frmPreview : public QDialog {
    Q_OBJECT
public:
    // The one window of the program: Load() gives the open one or loads it
    // afresh (LockTab -1); Loaded() gives the open one or null.
    static frmPreview *Load();
    static frmPreview *Loaded();

    // -1: the tabs switch freely; 0..3: the window stays on that tab.
    int LockTab = -1;

    QTabWidget *SSTab1 = nullptr;
    std::vector<QLineEdit *> txtRecipient;     // 0..2
    std::vector<QLineEdit *> txtSubject;       // 0..2
    std::vector<QPlainTextEdit *> txtPreview;  // 0..3
    std::vector<SafeHtmlView *> WebBrowser1;   // 0..3
    std::vector<QLineEdit *> txtMsgDateTime;   // 0..3
    std::vector<QLineEdit *> txtMsgTimeToSend; // 0..2
    std::vector<QLineEdit *> txtMsgSent;       // 0..2

    // Fills every tab with its expanded message, rendered when the expansion
    // made it HTML; every status box reads "n/a".
    void ShowPreview(const std::array<PreviewMessage, 4> &messages);

    // Text view or rendered view, chosen anew for every text: a stored text
    // (the journal) is HTML when it begins with "<".
    void txtPreview_Change(int index);
    void SSTab1_Click(int previousTab);

    // Centred on the given window, or on the screen without one.
    void CentreOn(const QWidget *owner);

private:
    explicit frmPreview(QWidget *parent = nullptr);
    void buildTab(int type, const QString &caption);
    void showAs(int index, bool html);

    int m_shownTab = 0;
    static QPointer<frmPreview> s_instance;
};
