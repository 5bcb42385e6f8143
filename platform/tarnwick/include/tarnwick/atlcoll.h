// ATL-style containers: CAtlArray (a growable array), CAtlMap (a hash map)
// and CAtlList (a doubly linked list), walked with an opaque POSITION.
// A container that cannot grow raises AtlThrow(ATL_E_OUTOFMEMORY).
// CStringList, the list of paths the file-system utilities return, is a
// CAtlList<CString>.
#pragma once

#include "tarnwick/cobject.h"
#include "tarnwick/cstring.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <list>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

struct __POSITION;
using POSITION = __POSITION*;

namespace tarnwick_detail {
// std::vector<bool> packs bits and cannot hand out bool&; arrays of flags
// keep one real bool per item instead.
struct AtlBool {
    bool value = false;
    AtlBool() = default;
    AtlBool(bool v) : value(v) {}
    operator bool&() { return value; }
    operator const bool&() const { return value; }
};
static_assert(sizeof(AtlBool) == sizeof(bool));
template <typename T>
using AtlSlot = std::conditional_t<std::is_same_v<T, bool>, AtlBool, T>;
} // namespace tarnwick_detail

template <typename T>
class CAtlArray {
public:
    std::size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    // growBy is accepted for compatibility; growth is geometric.
    bool SetCount(std::size_t count, int growBy = -1)
    {
        (void)growBy;
        grow([&] { m_items.resize(count); });
        return true;
    }
    std::size_t Add(const T& item)
    {
        grow([&] { m_items.push_back(item); });
        return m_items.size() - 1;
    }
    void InsertAt(std::size_t index, const T& item, std::size_t count = 1)
    {
        if (index > m_items.size())
            index = m_items.size();
        grow([&] { m_items.insert(m_items.begin() + std::ptrdiff_t(index), count, item); });
    }
    void RemoveAt(std::size_t index, std::size_t count = 1)
    {
        if (index >= m_items.size())
            return;
        const std::size_t last = std::min(m_items.size(), index + count);
        m_items.erase(m_items.begin() + std::ptrdiff_t(index), m_items.begin() + std::ptrdiff_t(last));
    }
    void RemoveAll() { m_items.clear(); }
    T& GetAt(std::size_t index) { return m_items.at(index); }
    const T& GetAt(std::size_t index) const { return m_items.at(index); }
    void SetAt(std::size_t index, const T& item) { m_items.at(index) = item; }
    T& operator[](std::size_t index) { return m_items.at(index); }
    const T& operator[](std::size_t index) const { return m_items.at(index); }
    T* GetData() { return reinterpret_cast<T*>(m_items.data()); }
    const T* GetData() const { return reinterpret_cast<const T*>(m_items.data()); }

protected:
    template <typename F>
    void grow(F&& f)
    {
        try {
            f();
        } catch (const std::bad_alloc&) {
            AtlThrow(ATL_E_OUTOFMEMORY);
        } catch (const std::length_error&) {
            AtlThrow(ATL_E_OUTOFMEMORY);
        }
    }

    std::vector<tarnwick_detail::AtlSlot<T>> m_items;
};

template <typename K, typename V, typename Hash = std::hash<K>>
class CAtlMap {
    using Map = std::unordered_map<K, V, Hash>;

public:
    // A view of one entry, as GetNext and Lookup give it.
    class CPair {
    public:
        const K& m_key;
        V& m_value;
    };

    std::size_t GetCount() const { return m_map.size(); }
    bool IsEmpty() const { return m_map.empty(); }
    void InitHashTable(std::size_t bins) { m_map.rehash(bins); }
    void SetAt(const K& key, const V& value)
    {
        try {
            m_map.insert_or_assign(key, value);
        } catch (const std::bad_alloc&) {
            AtlThrow(ATL_E_OUTOFMEMORY);
        }
    }
    bool Lookup(const K& key, V& value) const
    {
        const auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        value = it->second;
        return true;
    }
    bool Contains(const K& key) const { return m_map.count(key) != 0; }
    bool RemoveKey(const K& key) { return m_map.erase(key) != 0; }
    void RemoveAll() { m_map.clear(); }

    // Iteration in the map's own order; null when empty or at the end.
    POSITION GetStartPosition() const { return toPosition(m_map.begin()); }
    void GetNextAssoc(POSITION& pos, K& key, V& value) const
    {
        auto it = fromPosition(pos);
        key = it->first;
        value = it->second;
        pos = toPosition(std::next(it));
    }
    const K& GetKeyAt(POSITION pos) const { return fromPosition(pos)->first; }
    V& GetValueAt(POSITION pos) { return const_cast<V&>(fromPosition(pos)->second); }

private:
    // A position is the address of an entry; the next one is found through
    // the entry's key (average constant time).
    POSITION toPosition(typename Map::const_iterator it) const
    {
        return it == m_map.end() ? nullptr
                                 : reinterpret_cast<POSITION>(const_cast<typename Map::value_type*>(&*it));
    }
    typename Map::const_iterator fromPosition(POSITION pos) const
    {
        return m_map.find(reinterpret_cast<const typename Map::value_type*>(pos)->first);
    }

    Map m_map;
};

template <typename T>
class CAtlList {
    using List = std::list<T>;

public:
    CAtlList() = default;
    CAtlList(const CAtlList&) = delete;
    CAtlList& operator=(const CAtlList&) = delete;

    std::size_t GetCount() const { return m_list.size(); }
    bool IsEmpty() const { return m_list.empty(); }
    POSITION AddTail(const T& item) { return add([&] { m_list.push_back(item); return std::prev(m_list.end()); }); }
    POSITION AddHead(const T& item) { return add([&] { m_list.push_front(item); return m_list.begin(); }); }
    void RemoveAll() { m_list.clear(); m_index.clear(); }
    T& GetHead() { return m_list.front(); }
    T& GetTail() { return m_list.back(); }
    const T& GetHead() const { return m_list.front(); }
    const T& GetTail() const { return m_list.back(); }

    POSITION GetHeadPosition() const { return m_list.empty() ? nullptr : key(m_list.begin()); }
    // The item at pos; pos moves to the next one (null after the last).
    const T& GetNext(POSITION& pos) const
    {
        auto it = m_index.at(pos);
        const T& item = *it;
        ++it;
        pos = it == m_list.end() ? nullptr : key(it);
        return item;
    }
    const T& GetAt(POSITION pos) const { return *m_index.at(pos); }

    // Range-for over the items.
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    static POSITION key(typename List::const_iterator it) { return reinterpret_cast<POSITION>(const_cast<T*>(&*it)); }
    template <typename F>
    POSITION add(F&& f)
    {
        try {
            auto it = f();
            const POSITION pos = key(it);
            m_index.emplace(pos, it);
            return pos;
        } catch (const std::bad_alloc&) {
            AtlThrow(ATL_E_OUTOFMEMORY);
        }
    }

    List m_list;
    std::unordered_map<POSITION, typename List::iterator> m_index;
};

using CStringList = CAtlList<CString>;
