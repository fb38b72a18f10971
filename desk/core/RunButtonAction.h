// RunButtonAction: what an extended button does: open, print or explore through the shell, or place a call.
#pragma once

#include <QString>

#include <functional>

// Button actions as stored in msn_button.ButtonAction.
enum ButtonActionKind { ButtonNoAction = 0, ButtonOpen = 1, ButtonPrint = 2, ButtonExplore = 3, ButtonCall = 4 };

// How an action tells the operator: a message box with this title and text,
// OK button, no icon, owned by the window that ran the action.
using ActionNotice = std::function<void(const QString &title, const QString &text)>;

// Runs one action. True when it ran (also for action 0 and for unknown
// actions, which do nothing); false when it failed and notice has told the
// operator. The call (4) reads settings.TAPIServer on dbConnection; a
// database error goes to the caller as db::Error. The call and the shell's
// helpers are waited for with events flowing (PlaceTelephonyCall,
// platform::ShellExecute); a call while another is under way does nothing
// and returns true.
bool RunButtonAction(int ButtonAction, const QString &ButtonLink, const QString &ButtonParameters,
                     const QString &ButtonDirectory, const ActionNotice &notice);

// The same, telling apart a call whose request went out without an answer:
// it may have been placed (the operator has been told so).
enum class ButtonOutcome { Ran, Failed, MayHaveCalled };
ButtonOutcome RunButtonActionOutcome(int ButtonAction, const QString &ButtonLink, const QString &ButtonParameters,
                                     const QString &ButtonDirectory, const ActionNotice &notice);

// The text shown for a failing shell result; empty for a result that counts
// as success.
QString ShellErrorText(int code);

// A press of extended button index (0..11) of the client msn: reads its row
// of msn_button, runs it and writes the global log line. False when the
// action failed or its call may have been placed; a missing row does nothing, and so does a call button while
// a call is under way (no log line).
bool RunExtendedButton(const QString &msn, int index, const ActionNotice &notice);
