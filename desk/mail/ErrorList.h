// The mail class's pending error texts, in insertion order, each at most once.
#pragma once

#include <QString>
#include <QStringList>

namespace mail {

class ErrorList {
public:
    // A text already present (letters without regard to case) is ignored.
    void AddError(const QString &text);
    void RemoveError(const QString &text);
    bool contains(const QString &text) const { return m_texts.contains(text, Qt::CaseInsensitive); }
    bool isEmpty() const { return m_texts.isEmpty(); }
    int count() const { return int(m_texts.size()); }
    const QStringList &texts() const { return m_texts; }
    // Every text followed by CR LF.
    QString explanation() const;
    void clear() { m_texts.clear(); }

private:
    QStringList m_texts;
};

} // namespace mail
