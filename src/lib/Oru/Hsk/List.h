// An ordered list over a vector whose indexed read is bounds-checked.
#pragma once

#include "Oru/Hsk/HskException.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Oru::Hsk {

// Apart from the checked index operator, the members mirror the vector's own names so that
// the list drops into code written for standard containers (range for, back_inserter).
template <typename T>
class List
{
public:
    using value_type = T;
    using size_type = typename std::vector<T>::size_type;
    using reference = T&;
    using const_reference = const T&;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    List() = default;
    List(std::initializer_list<T> items) : _items(items) {}
    explicit List(std::vector<T> items) : _items(std::move(items)) {}

    // Any index outside 0..size()-1 throws HskException "Out of bound " and the index.
    const T& operator[](int64_t index) const
    {
        if (index < 0 || static_cast<uint64_t>(index) >= _items.size())
            throw HskException(ORU_SOURCE_INFO, "Out of bound " + std::to_string(index));
        return _items[static_cast<size_type>(index)];
    }

    size_type size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    void reserve(size_type count) { _items.reserve(count); }
    void clear() { _items.clear(); }

    void push_back(const T& item) { _items.push_back(item); }
    void push_back(T&& item) { _items.push_back(std::move(item)); }
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        return _items.emplace_back(std::forward<Args>(args)...);
    }
    iterator insert(const_iterator position, const T& item) { return _items.insert(position, item); }
    template <typename InputIterator>
    iterator insert(const_iterator position, InputIterator first, InputIterator last)
    {
        return _items.insert(position, first, last);
    }
    iterator erase(const_iterator position) { return _items.erase(position); }
    iterator erase(const_iterator first, const_iterator last) { return _items.erase(first, last); }

    iterator begin() { return _items.begin(); }
    iterator end() { return _items.end(); }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }

    const std::vector<T>& Items() const { return _items; }

    friend bool operator==(const List& a, const List& b) { return a._items == b._items; }
    friend bool operator!=(const List& a, const List& b) { return !(a == b); }

private:
    std::vector<T> _items;
};

} // namespace Oru::Hsk
