// An ordered map with a visitor over copies of its entries.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

namespace Oru::Hsk {

// The members mirror the map's own names so that the map drops into code written for
// standard containers.
template <typename K, typename V>
class Map
{
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = typename std::map<K, V>::value_type;
    using size_type = typename std::map<K, V>::size_type;
    using iterator = typename std::map<K, V>::iterator;
    using const_iterator = typename std::map<K, V>::const_iterator;

    Map() = default;
    Map(std::initializer_list<value_type> entries) : _entries(entries) {}
    explicit Map(std::map<K, V> entries) : _entries(std::move(entries)) {}

    // Calls fn with a copy of every entry in ascending key order. An empty fn throws
    // std::bad_function_call as soon as there is an entry to deliver.
    void ForEach(const std::function<void(const std::pair<K, V>&)>& fn) const
    {
        for (const auto& [key, value] : _entries)
            fn(std::pair<K, V>(key, value));
    }

    V& operator[](const K& key) { return _entries[key]; }
    const V& at(const K& key) const { return _entries.at(key); }
    size_type size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    size_type count(const K& key) const { return _entries.count(key); }
    iterator find(const K& key) { return _entries.find(key); }
    const_iterator find(const K& key) const { return _entries.find(key); }
    template <typename... Args>
    std::pair<iterator, bool> emplace(Args&&... args)
    {
        return _entries.emplace(std::forward<Args>(args)...);
    }
    std::pair<iterator, bool> insert(const value_type& entry) { return _entries.insert(entry); }
    size_type erase(const K& key) { return _entries.erase(key); }
    void clear() { _entries.clear(); }

    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

    const std::map<K, V>& Entries() const { return _entries; }

    friend bool operator==(const Map& a, const Map& b) { return a._entries == b._entries; }
    friend bool operator!=(const Map& a, const Map& b) { return !(a == b); }

private:
    std::map<K, V> _entries;
};

} // namespace Oru::Hsk
