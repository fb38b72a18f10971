// db::Field: one column of a recordset's current row, read as text.
#pragma once

#include "common/db/Param.h"

#include <QString>
#include <memory>

namespace db {

struct RecordsetState;

// The value a column had when the field was taken from its recordset; it
// keeps that value after the recordset moves, closes or opens again.
// SetValue stages a value on the recordset (for AddNew or the current row),
// which Recordset::Update writes.
class Field {
public:
    const QString &Name() const { return name_; }
    // The value as text (numbers, dates and times too); "" for NULL and at EOF.
    const QString &Value() const { return value_; }
    bool IsNull() const { return null_; }
    void SetValue(const Param &value);

private:
    friend class Recordset;
    Field(std::weak_ptr<RecordsetState> owner, int column, QString name, QString value, bool null)
        : owner_(std::move(owner)), column_(column), name_(std::move(name)), value_(std::move(value)), null_(null) {}

    std::weak_ptr<RecordsetState> owner_;
    int column_;
    QString name_;
    QString value_;
    bool null_;
};

} // namespace db
