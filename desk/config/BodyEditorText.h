// BodyEditorText: the template variables as the body editor lists, finds and rewrites them in a box's text.
#pragma once

#include "desk/core/TemplateValues.h"

#include <QString>

#include <array>
#include <optional>

// The variable list's texts, one per template key in the keys' order.
inline constexpr std::array<const char *, kTemplateKeyCount> kVariableListTexts = {"Recipient address/number",
    "Recipient name", "Company name", "Caller company", "Caller person name", "Caller city", "Phone no. of caller",
    "'You've Been' answer long", "'You've Been' answer short", "'The Caller' answer long",
    "'The Caller' answer short", "E-Mail address or phone no.", "'More information' text", "Header", "Footer",
    "User name (initials)", "User name (full)", "Current date", "Current time"};

enum class VariableForm { Primary, Secondary };

// "%Key%" or "$Key$" of the key at that position of the list.
QString VariableText(std::size_t key, VariableForm form);

struct BoxSelection {
    int start = 0;
    int length = 0;
};

struct VariableHit {
    BoxSelection selection; // the whole variable, delimiters included
    VariableForm form;
};

// The variable that holds the caret (from directly before its first
// delimiter to directly after its last, both included), keys in list order
// and the primary form before the secondary; case counts.
std::optional<VariableHit> VariableAtCaret(const QString &text, int caret);

// The selected variable written with the other delimiters; a selection too
// short to be a variable stays as it is.
QString SwitchedVariable(const QString &selected, VariableForm form);

// The selection wrapped as an optional part.
QString OptionalPart(const QString &selected);

// Stored texts end their lines with CR LF, the multi-line boxes with LF.
QString ToBoxLines(QString stored);
QString FromBoxLines(QString box);
