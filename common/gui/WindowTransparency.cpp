// Opacity and overlay flags of top-level windows.
#include "common/gui/WindowTransparency.h"

#include <QColor>
#include <QPalette>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {
// Dynamic property on the widget itself that records whether SetWindowTransparency made it
// see-through; a window never touched has no such property, which reads as false.
const char *const translucentProperty = "ardenaTranslucent";
}

void SetWindowTransparency(QWidget *window, int alpha)
{
    // Out-of-range alpha is pinned first, so 300 acts as 255 and -5 as 0.
    alpha = std::clamp(alpha, 0, 255);
    if (alpha == 255) {
        // Only a window made translucent here is reset, so an opacity set elsewhere is kept.
        if (IsWindowTranslucent(window)) {
            window->setWindowOpacity(1.0);
            window->setProperty(translucentProperty, false);
        }
        return;
    }
    // For example, alpha 128 gives an opacity of about 0.502.
    window->setWindowOpacity(alpha / 255.0);
    window->setProperty(translucentProperty, true);
}

bool IsWindowTranslucent(const QWidget *window) { return window->property(translucentProperty).toBool(); }

void SetWindowColorKey(QWidget *window)
{
    // Qt hides a shown window when its flags change, so this belongs before the window is shown or
    // must be followed by show().
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(10, 10, 10));
    window->setPalette(palette);
}
