// Keeps error texts once each, in the order they were added.
#include "desk/mail/ErrorList.h"

namespace mail {

void ErrorList::AddError(const QString &text)
{
    if (!contains(text))
        m_texts.append(text);
}

void ErrorList::RemoveError(const QString &text)
{
    m_texts.removeIf([&](const QString &t) { return t.compare(text, Qt::CaseInsensitive) == 0; });
}

QString ErrorList::explanation() const
{
    QString out;
    for (const QString &t : m_texts)
        out += t + QStringLiteral("\r\n");
    return out;
}

} // namespace mail
