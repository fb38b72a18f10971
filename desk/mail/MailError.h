// A raised error of the mail module: number, source and description.
#pragma once

#include <QString>
#include <stdexcept>

namespace mail {

class MailError : public std::runtime_error {
public:
    MailError(int number, const QString &source, const QString &description)
        : std::runtime_error(description.toStdString()), number(number), source(source),
          description(description) {}
    int number;
    QString source;
    QString description;
};

} // namespace mail
