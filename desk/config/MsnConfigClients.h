// MsnConfigClients: keeping the desk's MSN array in step with the MSN configuration's list.
#pragma once

#include <QString>

#include <vector>

// A new MSN goes to the entry of the list's new last line (the array grows
// when needed).
void StoreNewClientMsn(std::vector<QString> &clientMsns, int index, const QString &msn);

// Closes the gap of a removed entry: the later entries move down by one, up
// to and including the first empty one; without an empty one the array
// loses its last entry.
void RemoveClientMsn(std::vector<QString> &clientMsns, int index);
