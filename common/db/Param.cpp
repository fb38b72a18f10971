// db::Param: binding values to the '?' of a statement.
#include "common/db/Param.h"

#include "common/db/Error.h"

#include <mysql.h>

namespace db {

QByteArray quoteValue(MYSQL *mysql, const Param &value) {
    if (value.isNull())
        return "NULL";
    const QByteArray raw = value.text().toUtf8();
    // mysql_real_escape_string may write up to twice the input plus a terminating zero, and two
    // more bytes hold the quotes; for O'Hara (6 bytes) the buffer is 15 bytes, the escaped text 7
    // and the result 9.
    QByteArray out(raw.size() * 2 + 3, Qt::Uninitialized);
    out[0] = '\'';
    // n counts the escaped bytes without the terminator, written after the opening quote.
    const unsigned long n = mysql_real_escape_string(mysql, out.data() + 1, raw.constData(), raw.size());
    out[n + 1] = '\'';
    out.truncate(n + 2);
    return out;
}

QByteArray bindParams(MYSQL *mysql, const QString &sql, const Params &params) {
    const QByteArray text = sql.toUtf8();
    if (params.empty())
        return text;
    QByteArray out;
    out.reserve(text.size() + 32 * params.size());
    size_t next = 0;
    char quote = 0; // the quote character we are inside of, if any
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            out += c;
            // Inside single or double quotes a backslash carries the next byte along, so an
            // escaped quote does not end the string; back-quotes have no escapes, and a '?' inside
            // any quote stays as written.
            if (c == '\\' && quote != '`' && i + 1 < text.size())
                out += text[++i];
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
            out += c;
        } else if (c == '?') {
            if (next == params.size())
                throw Error(BadParameters, QStringLiteral("More '?' in the statement than values: %1").arg(sql));
            out += quoteValue(mysql, params[next++]);
        } else {
            out += c;
        }
    }
    if (next != params.size())
        throw Error(BadParameters, QStringLiteral("More values than '?' in the statement: %1").arg(sql));
    return out;
}

} // namespace db
