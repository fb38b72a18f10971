// ReportIndexes: the indexes the reports need, made at the master unlock on a server that lacks them.
#pragma once

namespace db {
class Connection;
}

// Creates every report index the server lacks, found by its name in
// information_schema, and gives how many it created. The dumps create them
// with the tables; an older database gets them once, at the first unlock.
// An index another desk created meanwhile counts as there; an index the
// server refuses is left for the next unlock (the reports only run slower).
int CreateMissingReportIndexes(db::Connection &conn);
