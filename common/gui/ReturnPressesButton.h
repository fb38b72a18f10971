// ReturnPressesButton: Return presses the button that has the focus, as Space does, and no button by itself.
#pragma once

class QWidget;

// For the window's buttons: Return (or Enter) on a focused button presses it; elsewhere it presses only a button
// the window makes its default, never one Qt would choose (the first button of a dialog), so Return in a box
// neither saves nor deletes. Call it once the window's buttons are made.
void ReturnPressesButton(QWidget *window);
