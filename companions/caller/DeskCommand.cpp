// DeskCommand: event texts, switches, arguments and log lines of the bridge's call events.
#include "companions/caller/DeskCommand.h"

QString CallEventText(CallEvent event)
{
    // Destroyed leaves the switch, so it and any value outside the enum get the final return.
    switch (event) {
    case CallEvent::Offering:
        return QStringLiteral(" Offering Event on ");
    case CallEvent::Connected:
        return QStringLiteral(" Connected Event on ");
    case CallEvent::Destroyed:
        break;
    }
    return QStringLiteral(" Destroyed Event on ");
}

QString DeskSwitch(CallEvent event)
{
    switch (event) {
    case CallEvent::Offering:
        return QStringLiteral("/inc");
    case CallEvent::Connected:
        return QStringLiteral("/con");
    case CallEvent::Destroyed:
        break;
    }
    // As in CallEventText, Destroyed and any other value give "/end".
    return QStringLiteral("/end");
}

QStringList DeskArguments(CallEvent event, const QString &localNumber, const QString &currentNumber, qint32 id)
{
    QStringList arguments{DeskSwitch(event), localNumber, currentNumber};
    // Only an empty caller number adds the id as a fourth word, e.g. "/inc", "555", "", "17".
    if (currentNumber.isEmpty())
        arguments << QString::number(id);
    return arguments;
}

QString FormatCallId(qint32 id)
{
    // A negative id brings its own sign: 17 gives " 17" and -5 gives "-5", so exactly one
    // character precedes the digits.
    return id < 0 ? QString::number(id) : QLatin1Char(' ') + QString::number(id);
}

QString CallLogText(CallEvent event, const QString &lineNumber, const QString &localNumber,
                    const QString &currentNumber, qint32 id)
{
    // Connected, line "20", local "555", current "", id -5 gives " Connected Event on 20 for 555
    // from  (ID:-5)", with two blanks where the number is missing.
    return CallEventText(event) + lineNumber + QStringLiteral(" for ") + localNumber + QStringLiteral(" from ") +
           currentNumber + QStringLiteral(" (ID:") + FormatCallId(id) + QLatin1Char(')');
}
