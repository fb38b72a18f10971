// KeyboardUse: a window used by keys alone on the test desktop: real key events (xdotool) to the window that has
// the focus, and the focus read back after each key: where it lies on opening and which controls Tab visits.
#pragma once

#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QDialog>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>

namespace test {

// Counts the key presses this program gets (once per key, however far the press travels up the parents).
class KeyPressCounter : public QObject {
public:
    KeyPressCounter() { qApp->installEventFilter(this); }
    ~KeyPressCounter() override { qApp->removeEventFilter(this); }
    int presses() const { return presses_; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const auto stamp = key->timestamp();
            if (stamp != lastStamp_ || key->key() != lastKey_)
                ++presses_;
            lastStamp_ = stamp;
            lastKey_ = key->key();
        }
        return false;
    }

private:
    int presses_ = 0;
    quint64 lastStamp_ = 0;
    int lastKey_ = 0;
};

// Presses a key as a user does ("Tab", "shift+Tab", "ctrl+Tab", "Return", "Escape", "ctrl+u", letters) and
// waits until done holds, this program's windows working meanwhile.
inline bool pressKeyUntil(const QString &key, const std::function<bool()> &done)
{
    if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}) != 0)
        return false;
    return waitWithEvents(done);
}

// Presses a key and waits until this program has handled its press (what the key does is then done).
inline bool pressKey(const QString &key)
{
    KeyPressCounter counter;
    return pressKeyUntil(key, [&] { return counter.presses() > 0; });
}

// Types text into the focused control, a key at a time, and waits until the last key was handled.
inline bool typeText(const QString &text)
{
    KeyPressCounter counter;
    if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                      QStringLiteral("20"), text}) != 0)
        return false;
    return waitWithEvents([&] { return counter.presses() >= text.size(); });
}

// Shows the window and waits until it is the active window with the focus on one of its widgets.
inline QWidget *focusOnOpening(QWidget *window)
{
    window->show();
    window->raise();
    QWidget *focus = nullptr;
    waitWithEvents([&] {
        focus = QApplication::focusWidget();
        return window->isActiveWindow() && focus && window->isAncestorOf(focus);
    });
    return focus && window->isAncestorOf(focus) ? focus : nullptr;
}

// What the user sees as one control: the box of a combo box or spin box stands for the whole.
inline QWidget *controlOf(QWidget *widget)
{
    for (QWidget *p = widget ? widget->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
            widget = p;
    return widget;
}

// A control the user types into or presses: never a page, frame or filler.
inline bool isControl(const QWidget *w)
{
    if (qobject_cast<const QScrollBar *>(w))
        return false;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QPlainTextEdit *>(w)
           || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractSlider *>(w)
           || qobject_cast<const QTabBar *>(w);
}

inline std::string nameOf(const QWidget *w)
{
    if (!w)
        return "(none)";
    const QVariant index = w->property("index");
    return (w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString())
           + (index.isValid() ? "(" + index.toString().toStdString() + ")" : std::string());
}

// The controls Tab must reach: shown, enabled, taking the focus by Tab; of a group of option buttons only one.
inline QList<QWidget *> tabStopsDue(QWidget *window)
{
    QList<QWidget *> due;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!isControl(w) || controlOf(w) != w || !w->isVisibleTo(window) || !w->isEnabled()
            || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        auto *option = qobject_cast<QRadioButton *>(w);
        if (option && option->autoExclusive()) {
            const bool groupSeen = std::any_of(due.begin(), due.end(), [&](QWidget *o) {
                return qobject_cast<QRadioButton *>(o) && o->parentWidget() == w->parentWidget();
            });
            if (groupSeen)
                continue;
        }
        due << w;
    }
    return due;
}

// Presses Tab from the focus until it comes back, and checks each stop: a control, never the one before, every
// control due reached (a group of option buttons by any of its buttons); Shift+Tab then goes the round back.
// Gives the stops in their order.
inline QList<QWidget *> expectTabCycle(QWidget *window)
{
    QWidget *start = controlOf(QApplication::focusWidget());
    QList<QWidget *> stops{start};
    const QList<QWidget *> due = tabStopsDue(window);
    for (int step = 0; step <= 2 * due.size() + 2; ++step) {
        EXPECT_TRUE(pressKey(QStringLiteral("Tab"))) << "Tab never came";
        QWidget *now = controlOf(QApplication::focusWidget());
        if (now == start)
            break;
        EXPECT_NE(now, stops.last()) << "Tab stayed in " << nameOf(now);
        if (now == stops.last() || stops.contains(now) || !now || !window->isAncestorOf(now)) {
            ADD_FAILURE() << "Tab went to " << nameOf(now) << " and not back to " << nameOf(start);
            return stops;
        }
        stops << now;
    }
    EXPECT_EQ(controlOf(QApplication::focusWidget()), start) << "Tab never came back to " << nameOf(start);
    for (QWidget *stop : stops)
        EXPECT_TRUE(isControl(stop)) << "a Tab stop that is no control: " << nameOf(stop);
    for (QWidget *control : due) {
        const bool reached = std::any_of(stops.begin(), stops.end(), [&](QWidget *s) {
            auto *option = qobject_cast<QRadioButton *>(control);
            return s == control || (option && qobject_cast<QRadioButton *>(s) && s->parentWidget() == control->parentWidget());
        });
        EXPECT_TRUE(reached) << "Tab never reaches " << nameOf(control);
    }
    // Shift+Tab goes the same round backwards, stop by stop.
    for (qsizetype back = stops.size() - 1; back >= 0 && stops.size() > 1; --back) {
        QWidget *before = controlOf(QApplication::focusWidget());
        EXPECT_TRUE(pressKey(QStringLiteral("shift+Tab")));
        QWidget *now = controlOf(QApplication::focusWidget());
        if (now != stops[back]) {
            ADD_FAILURE() << "Shift+Tab from " << nameOf(before) << " went to " << nameOf(now) << ", not back to "
                          << nameOf(stops[back]);
            stops.first()->window()->activateWindow();
            stops.first()->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    return stops;
}

// The window used by keys alone, as shown: the focus on opening lies on a control, Tab goes round every control
// and back (expectTabCycle), Return starts a new line in a box of several lines and otherwise presses the default
// button the window names (returnPresses, none when null) and no other, and Escape closes a dialog as its close
// box does (a question the close box asks is answered as scripted). Main windows keep Escape for the operator's work.
inline void expectKeyboardUse(QWidget *window, const char *returnPresses = nullptr)
{
    QWidget *focus = controlOf(focusOnOpening(window));
    ASSERT_NE(focus, nullptr) << "no focus in the window on opening";
    EXPECT_TRUE(isControl(focus)) << "the focus on opening is on " << nameOf(focus);
    const QList<QWidget *> stops = expectTabCycle(window);
    std::string cycle;
    for (QWidget *stop : stops)
        cycle += " " + nameOf(stop);
    std::fprintf(stderr, "keys: %s: Tab visits%s\n", nameOf(window).c_str(), cycle.c_str());
    focus = controlOf(QApplication::focusWidget());
    auto *box = qobject_cast<QPlainTextEdit *>(focus);
    if (box && !box->isReadOnly()) {
        const int lines = box->blockCount();
        EXPECT_TRUE(pressKey(QStringLiteral("Return")));
        EXPECT_EQ(box->blockCount(), lines + 1) << "Return in " << nameOf(box) << " starts no new line";
        EXPECT_TRUE(window->isVisible());
    } else if (!qobject_cast<QAbstractButton *>(focus)) {
        std::string pressed;
        QList<QMetaObject::Connection> counting;
        for (QPushButton *button : window->findChildren<QPushButton *>())
            counting << QObject::connect(button, &QPushButton::clicked, [&pressed, button] { pressed += nameOf(button); });
        EXPECT_TRUE(pressKey(QStringLiteral("Return")));
        for (const QMetaObject::Connection &c : counting)
            QObject::disconnect(c);
        auto *named = returnPresses ? window->findChild<QPushButton *>(QLatin1String(returnPresses)) : nullptr;
        const bool due = named && named->isVisibleTo(window) && named->isEnabled();
        EXPECT_EQ(pressed, due ? returnPresses : "") << "Return in " << nameOf(focus);
    }
    if (qobject_cast<QDialog *>(window) && window->isVisible()) {
        EXPECT_TRUE(window->isActiveWindow() || focusOnOpening(window));
        EXPECT_TRUE(pressKeyUntil(QStringLiteral("Escape"), [window] { return !window->isVisible(); }))
            << "Escape left the dialog open";
    }
}

} // namespace test
