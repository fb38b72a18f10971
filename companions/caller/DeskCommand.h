// DeskCommand: the call events the bridge passes on, their log texts and the desk's command lines.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

enum class CallEvent { Offering, Connected, Destroyed };

// The text after the timestamp: " Offering Event on ", " Connected Event on ", " Destroyed Event on ".
QString CallEventText(CallEvent event);
// "/inc", "/con" or "/end".
QString DeskSwitch(CallEvent event);
// The desk's arguments: the switch, the dialled MSN and the caller's number,
// each one word as it came (an empty number stays an empty word). The desk
// joins them with single blanks, so it reads "/inc <MSN> <number>". A call
// without a number also carries its id ("/inc <MSN>  <id>"): all withheld
// numbers are the same empty text, and the desks tell such calls apart by it.
QStringList DeskArguments(CallEvent event, const QString &localNumber, const QString &currentNumber, qint32 id);
// A call id as the log writes it: a blank before zero or a positive id, only
// the minus sign before a negative one (" 17", " 0", "-5").
QString FormatCallId(qint32 id);
// The log line of a call event after its timestamp:
// " Offering Event on 20 for 555 from 0301234 (ID: 17)".
QString CallLogText(CallEvent event, const QString &lineNumber, const QString &localNumber,
                    const QString &currentNumber, qint32 id);
