// BodyEditor: reading, comparing and saving the message templates of one language and message type.
#pragma once

#include "desk/config/EditCheck.h"
#include "desk/core/MessageTemplate.h"

#include <QString>

#include <array>

namespace db {
class Connection;
}

// The type list's texts; a text's position is its message type.
inline constexpr std::array<const char *, 4> kMessageTypeNames = {"E-Mail", "SMS", "Fax", "Print"};
inline constexpr int kPrintType = 3;

// Column widths of `message`: the To and Subject boxes stop there.
inline constexpr int kRecipientWidth = 500;
inline constexpr int kSubjectWidth = 1000;
// The Text column holds 65,535 bytes: one per character in its code page, a
// line break stored as CR LF.
inline constexpr int kTextWidth = 65535;

// Empty when text (line breaks as CR LF) fits a text column; otherwise what
// the operator is told about the text called name: how long it may be.
QString TextTooLongMessage(const QString &name, const QString &text);
// Empty when the three texts fit their columns; otherwise what the operator
// is told: how long the text may be.
QString TemplateTooLongMessage(const MessageTemplate &boxes);
// Empty when what replaces a box's selection fits its width; otherwise what
// the operator is told (nothing is put in: never half a variable).
QString InsertionTooLongMessage(int boxLength, int selectionLength, int insertionLength, int width);

// The language and type whose template the boxes hold (list positions).
struct TemplatePair {
    int language = 0;
    int type = 0;
    bool operator==(const TemplatePair &) const = default;
};

// The first `message` row of the language and type; no row reads as three
// empty texts, so that anything typed for a new language counts as a change
// and Save then adds the row. Selects ardena_master.
MessageTemplate LoadBodyTemplate(db::Connection &connection, int langId, int type);

// The texts differ from the stored row (exact comparison).
bool BodyTemplateChanged(const MessageTemplate &stored, const MessageTemplate &boxes);

// What a load or a copy puts into the boxes: Print keeps only the text.
MessageTemplate TemplateForBoxes(const MessageTemplate &stored, bool printInvolved);

// Writes to the first row of the pair the texts that differ between shown
// (the boxes right after loading) and edited, adding the row when there is
// none; Print writes To and Subject empty, so stored ones count as changed.
// Before writing, unless overwrite is set: when another desk changed one of
// them since loaded (no row reads as empty texts), Changed and nothing
// written. Gone when the language is no longer in `languages` (another desk
// deleted it): nothing is written. Once saved it logs the change at level 1
// and stored takes what the next save compares with: the texts it wrote, the
// rest as loaded (another desk's change the window does not show still asks).
SaveResult SaveBodyTemplate(db::Connection &connection, int langId, int type, const QString &languageName,
    const MessageTemplate &shown, const MessageTemplate &edited, const MessageTemplate &loaded, bool overwrite,
    MessageTemplate *stored);

// "copy from '<chosen>' to '<loaded>'" with "language / type" names.
QString CopyFromTooltip(const QString &chosen, const QString &loaded);
QString PairName(const QString &languageName, int type);
