// db::Param: one value bound to a '?' of a statement, and the binding itself.
#pragma once

#include <QByteArray>
#include <QString>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

typedef struct st_mysql MYSQL;

namespace db {

// A value for a '?' of a statement. Every value goes in as an escaped,
// quoted text ('12' for a number, which MySQL converts); nullptr gives NULL.
class Param {
public:
    Param(const QString &text) : text_(text) {}
    Param(const char *text) : text_(QString::fromUtf8(text)) {}
    Param(const std::string &text) : text_(QString::fromStdString(text)) {}
    Param(std::nullptr_t) {}
    template <std::integral T> Param(T number) : text_(QString::number(number)) {}
    Param(double number) : text_(QString::number(number, 'g', 17)) {}

    bool isNull() const { return !text_; }
    const QString &text() const { return *text_; }

private:
    std::optional<QString> text_;
};

using Params = std::vector<Param>;

// The statement with each '?' outside quotes and back-quotes replaced by its
// value, escaped with mysql_real_escape_string for the connection's
// character set. Throws Error(BadParameters) when the counts differ.
// Without values the statement is returned unchanged.
QByteArray bindParams(MYSQL *mysql, const QString &sql, const Params &params);

// One value as SQL literal: NULL, or the escaped text in single quotes.
QByteArray quoteValue(MYSQL *mysql, const Param &value);

} // namespace db
