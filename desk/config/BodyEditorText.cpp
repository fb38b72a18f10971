// BodyEditorText: the template variables as the body editor lists, finds and rewrites them in a box's text.
#include "desk/config/BodyEditorText.h"

namespace {
// Primary writes variables between '%' signs, Secondary between '$' signs.
QChar delimiter(VariableForm form) { return form == VariableForm::Primary ? QLatin1Char('%') : QLatin1Char('$'); }
} // namespace

QString VariableText(std::size_t key, VariableForm form)
{
    const QChar d = delimiter(form);
    // For example, a key named Foo in Primary form gives "%Foo%".
    return d + QLatin1String(kTemplateKeyNames.at(key)) + d;
}

std::optional<VariableHit> VariableAtCaret(const QString &text, int caret)
{
    for (std::size_t key = 0; key < kTemplateKeyCount; ++key) {
        for (VariableForm form : {VariableForm::Primary, VariableForm::Secondary}) {
            const QString variable = VariableText(key, form);
            // Each occurrence is tried in turn. The search resumes after the whole variable, so
            // overlapping occurrences are skipped.
            for (qsizetype at = text.indexOf(variable); at >= 0; at = text.indexOf(variable, at + variable.size())) {
                // Both bounds are inclusive: for a 3-character variable at 4, carets 4 through 7
                // hit.
                if (caret >= at && caret <= at + variable.size())
                    return VariableHit{{int(at), int(variable.size())}, form};
            }
        }
    }
    return std::nullopt;
}

QString SwitchedVariable(const QString &selected, VariableForm form)
{
    if (selected.size() < 2)
        return selected;
    const QChar d = delimiter(form);
    // Only the first and last characters are replaced, whatever they were: "$Name$" with Primary
    // gives "%Name%".
    return d + selected.mid(1, selected.size() - 2) + d;
}

QString OptionalPart(const QString &selected) { return QStringLiteral("<|") + selected + QStringLiteral("|>"); }

// "a\r\nb" becomes "a\nb"; a lone CR stays as it is.
QString ToBoxLines(QString stored) { return stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Each LF becomes CR LF, so "a\nb" becomes "a\r\nb".
QString FromBoxLines(QString box) { return box.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }
