// CallerChangeQuestion: the question asked before changing a known caller's details.
#include "desk/core/CallerChangeQuestion.h"

// Builds the Yes/No text with CR LF line ends: two lines of question, a blank line, then one line
// each for company, person and city, each as stored, then " --> ", then as typed; an empty text
// leaves its side of the arrow blank.
QString CallerChangeQuestion(const QString &storedComp, const QString &newComp, const QString &storedPerson,
    const QString &newPerson, const QString &storedCity, const QString &newCity) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("You have changed information about the caller.") + crlf
        + QStringLiteral("Do you want to save this information?") + crlf + crlf + QStringLiteral("Company: ")
        + storedComp + QStringLiteral(" --> ") + newComp + crlf + QStringLiteral("Person: ") + storedPerson
        + QStringLiteral(" --> ") + newPerson + crlf + QStringLiteral("City: ") + storedCity + QStringLiteral(" --> ")
        + newCity;
}
