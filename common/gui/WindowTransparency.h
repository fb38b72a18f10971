// Window see-through helpers: whole-window opacity, and the subtitle's invisible background.
#pragma once

class QWidget;

// alpha 255 makes the window opaque again (and leaves a window that was
// never translucent as it is); any other value makes the whole window
// translucent with that opacity (0: invisible). Without a compositor the
// window simply stays opaque, so its text is always readable.
void SetWindowTransparency(QWidget *window, int alpha);

// True once SetWindowTransparency made the window translucent.
bool IsWindowTranslucent(const QWidget *window);

// Turns a window into a frameless, top-most overlay whose background is not
// drawn, so only its text shows. The background colour RGB(10,10,10) stays
// as the window's colour: without a compositor the whole window shows as a
// near-black band unless it is cut to its text with a mask.
void SetWindowColorKey(QWidget *window);
