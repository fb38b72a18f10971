// DeskError: a numbered error of the desk's own (not the database's), as the start-up handler reports it.
#pragma once

#include <QString>

#include <stdexcept>

class DeskError : public std::runtime_error {
public:
    DeskError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}
    int number() const { return m_number; }
    const QString &description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// Error numbers the desk raises itself.
enum DeskErrorNumber { TypeMismatch = 13, InternalError = 51, OutOfMemory = 7 };
