// A streaming JSON text writer that enforces the order of calls, compact or indented.
#pragma once

#include <deque>
#include <memory>
#include <string>

namespace Oru::Common::Serialization::Json {

// Written from the outermost container inwards, confirmed with ThrowIfInconsistent()
// and read with Text(). A refused call throws std::runtime_error before it appends
// anything, so the writer stays usable. Keys are written unescaped and must be fixed
// texts, never taken from input; string values are escaped. Texts must not be null.
// Not shared between threads.
class Stringer
{
public:
    // Compact: no white space at all.
    Stringer();
    // One line per member or element, indented by tabs.
    static Stringer PrettyStringer();

    void Object();
    void Array();
    void CloseObject();
    void CloseArray();
    void Key(const char* name);
    void Value(bool value);
    void Value(int value);
    // 15 significant digits, as a stream writes them; not-a-number and infinities as null.
    void Value(double value);
    void Value(const char* text);
    void NullValue();

    // Throws while containers are open.
    void ThrowIfInconsistent() const;
    const std::string& Text() const;

private:
    struct ContainerState
    {
        // Nothing written into the container yet.
        bool first;
        bool isObject;
        // The next item must be a value: always in an array, after a key in an object.
        bool valueExpected;
    };

    explicit Stringer(bool pretty);

    void Open(bool isObject);
    void Close();
    void BeginValue();
    void EndValue();
    void ThrowIfInvalidState() const;
    void EscapedString(const char* text);
    void NewLine();
    void Indent(unsigned int count);
    unsigned int Depth() const;

    std::shared_ptr<std::string> _text;
    std::deque<ContainerState> _stack;
    bool _pretty;
};

} // namespace Oru::Common::Serialization::Json
