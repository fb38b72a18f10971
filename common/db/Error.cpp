// db::Error: a numbered database error with its description.
#include "common/db/Error.h"

namespace db {

Error::Error(int number, const QString &description, unsigned serverErrno)
    : std::runtime_error(description.toStdString()),
      number_(number),
      description_(description),
      serverErrno_(serverErrno) {}

} // namespace db
