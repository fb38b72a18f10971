// CallerChangeQuestion: the question asked before changing a known caller's details.
#pragma once

#include <QString>

// Each of company, person and city as stored --> as typed.
QString CallerChangeQuestion(const QString &storedComp, const QString &newComp, const QString &storedPerson,
    const QString &newPerson, const QString &storedCity, const QString &newCity);
