// Initials of the operator for the log, call and statistics rows.
#include "desk/core/Initials.h"

#include <QStringList>

QString MakeInitials(const QString &userName)
{
    const QStringList words = userName.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (words.size() == 1)
        return userName.left(3);
    QString initials;
    for (const QString &word : words)
        if (!word.isEmpty())
            initials += word.at(0);
    return initials;
}
