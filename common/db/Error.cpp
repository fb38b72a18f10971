// db::Error: a numbered database error with its description.
#include "common/db/Error.h"

namespace db {

Error::Error(int number, const QString &description, unsigned serverErrno)
    : std::runtime_error(description.toStdString()),
      number_(number),
      description_(description),
      serverErrno_(serverErrno) {}

bool Error::LostConnection() const {
    switch (serverErrno_) {
    case 2002: // no socket to the server
    case 2003: // the server does not answer
    case 2006: // the server has gone away
    case 2013: // lost during a statement
    case 2055: // lost while logging on
        return true;
    default:
        return false;
    }
}

} // namespace db
