// db::Field: one column of a recordset's current row, read as text.
#include "common/db/Field.h"

#include "common/db/Error.h"
#include "common/db/RecordsetState.h"

namespace db {

void Field::SetValue(const Param &value) {
    auto owner = owner_.lock();
    if (!owner || !owner->open)
        throw Error(NotOpen, QStringLiteral("The recordset of field '%1' is closed").arg(name_));
    if (!owner->adding && owner->eof())
        throw Error(NoCurrentRow, QStringLiteral("No current row to set field '%1' on").arg(name_));
    owner->staged.insert_or_assign(column_, value);
    null_ = value.isNull();
    value_ = null_ ? QString() : value.text();
}

} // namespace db
