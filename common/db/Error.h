// db::Error: a numbered database error with its description.
#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Error numbers from 40000 up belong to the access layer; callers that log
// errors below 40000 leave these alone.
enum ErrorNumber : int {
    ConnectFailed = 40003,   // the server could not be reached or refused the logon
    StatementFailed = 40004, // the server refused a statement or query
    NoCurrentRow = 40005,    // a field was written or a row changed without a current row
    UnknownField = 40006,    // no column of that name in the result
    BadParameters = 40007,   // the number of '?' and of values differ
    NotOpen = 40008,         // the connection or recordset is not open
    NoTable = 40009,         // rows can only be added or changed for a query on one table
    OutcomeUnknown = 40010,  // the answer was lost and whether the server acted could not be found out
    GivenUp = 40011,         // the connection's owner stopped waiting for the answer (a Cancel)
};

class Error : public std::runtime_error {
public:
    // serverErrno: the client or server error number behind the error (2003,
    // 1045, 1064 ...), 0 when the layer raised it itself.
    Error(int number, const QString &description, unsigned serverErrno = 0);

    int number() const { return number_; }
    const QString &description() const { return description_; }
    unsigned serverErrno() const { return serverErrno_; }
    // The server could not be reached or the connection broke (a restart,
    // the network): the same statement may work a moment later.
    bool LostConnection() const;
    // Nothing of the statement reached the server: logging on failed first.
    bool NotSent() const { return number_ == ConnectFailed; }

private:
    int number_;
    QString description_;
    unsigned serverErrno_;
};

} // namespace db
