// MsnConfigClients: keeping the desk's MSN array in step with the MSN configuration's list.
#include "desk/config/MsnConfigClients.h"

void StoreNewClientMsn(std::vector<QString> &clientMsns, int index, const QString &msn)
{
    if (index < 0)
        return;
    if (clientMsns.size() <= size_t(index))
        clientMsns.resize(size_t(index) + 1);
    clientMsns[index] = msn;
}

void RemoveClientMsn(std::vector<QString> &clientMsns, int index)
{
    if (index < 0 || size_t(index) >= clientMsns.size())
        return;
    for (size_t k = size_t(index); k + 1 < clientMsns.size(); ++k) {
        clientMsns[k] = clientMsns[k + 1];
        if (clientMsns[k].isEmpty())
            return;
    }
    clientMsns.pop_back();
}
