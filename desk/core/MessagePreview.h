// MessagePreview: the four message types expanded with sample recipients for the message view.
#pragma once

#include "desk/core/TemplateValues.h"

#include <QString>

#include <array>

namespace db {
class Connection;
}

struct PreviewMessage {
    QString recipient; // types 0 to 2
    QString subject;   // types 0 to 2
    QString text;
    bool html = false; // decided as the send decides it: typed values never make it HTML
};

// The sample recipient of each type, and the sample name (none for Print).
QString PreviewAddress(int messageType);
QString PreviewName(int messageType);

// Every type, ticked or not, with or without recipients, in the language.
std::array<PreviewMessage, 4> BuildPreviewMessages(db::Connection &connection, const CallInputs &inputs,
    int langId, const QDateTime &now = QDateTime::currentDateTime());
