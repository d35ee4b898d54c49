// A read-only, enumerable collection of indexed strings.
#pragma once

#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace Oru::Wy::Core {

class IStringReadOnlyCollection
{
public:
    // Receives each string with its index; returns true to go on, false to stop. The text
    // is valid only during the call.
    using EnumerateCallback = std::function<bool(int index, std::string_view text)>;

    virtual ~IStringReadOnlyCollection() = default;

    // Every string in order, each with its index (which starts at Offset()).
    virtual void Enumerate(const EnumerateCallback& callback) const = 0;
    // The strings whose index is at least start, each with its index minus start.
    virtual void Enumerate(int start, const EnumerateCallback& callback) const;
    virtual int Offset() const = 0;
    virtual int Count() const;
    virtual bool Exists(std::string_view text) const;
    // The index of the first string equal to text, or -1.
    virtual int IndexOf(std::string_view text) const;

    template <typename C>
    void AppendTo(std::back_insert_iterator<C> out) const
    {
        Enumerate([&out](int, std::string_view text) {
            *out++ = std::string(text);
            return true;
        });
    }

    template <typename C>
    void AppendTo(C& container) const
    {
        AppendTo(std::back_inserter(container));
    }

    // Maps each text to its index; a repeated text keeps the index of its last occurrence.
    void Insert(std::map<std::string, int>& map) const;
};

} // namespace Oru::Wy::Core
