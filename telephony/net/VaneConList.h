// VaneConList: the manager's list of connections, in insertion order, with removal at constant cost.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>

class VaneCon;

// Holds no references. A server may hold tens of thousands of connections
// and end them all at once: a removal must not walk the list under its lock.
// A connection is listed at most once; adding it again keeps its place.
class VaneConList {
public:
    using const_iterator = std::list<VaneCon*>::const_iterator;

    void Add(VaneCon* con)
    {
        if (m_where.count(con))
            return;
        m_where.emplace(con, m_order.insert(m_order.end(), con));
    }
    void Remove(VaneCon* con)
    {
        const auto it = m_where.find(con);
        if (it == m_where.end())
            return;
        m_order.erase(it->second);
        m_where.erase(it);
    }
    size_t size() const { return m_order.size(); }
    bool empty() const { return m_order.empty(); }
    const_iterator begin() const { return m_order.begin(); }
    const_iterator end() const { return m_order.end(); }

private:
    std::list<VaneCon*> m_order;
    std::unordered_map<VaneCon*, std::list<VaneCon*>::iterator> m_where;
};
