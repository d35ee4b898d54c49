// A streaming JSON text writer that enforces the order of calls, compact or indented.
#include "Oru/Common/Serialization/Json/Stringer.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace Oru::Common::Serialization::Json {

namespace {

// Appends JSON text piece by piece to one string, while a stack with one state per open container
// decides which call may come next. Each public writing call checks the top state first and throws
// before it touches the text. Key writes the comma and the name of a member and then demands a
// value; BeginValue and EndValue frame each scalar, and Open and Close do the same for containers.
// Compact and indented output share this path and differ only in NewLine and Indent.
constexpr const char* NoContainer = "Json string shall start with an object or an array";
constexpr const char* KeyRequired = "Key required";
constexpr const char* ValueRequired = "Value required";

constexpr char HexDigits[] = "0123456789abcdef";

// The two-character escape of a byte, or 0 when it has none.
char ShortEscape(unsigned char byte)
{
    switch (byte) {
    case '"':
        return '"';
    case '\\':
        return '\\';
    case '\b':
        return 'b';
    case '\t':
        return 't';
    case '\n':
        return 'n';
    case '\f':
        return 'f';
    case '\r':
        return 'r';
    default:
        // Zero is free to mean "none", because a zero byte ends the text and never gets here.
        return 0;
    }
}

// The parameter is unsigned so that UTF-8 bytes from 0x80 up do not turn negative and count as
// control characters; they are copied unchanged.
bool NeedsEscape(unsigned char byte)
{
    return byte < 0x20 || byte == '"' || byte == '\\';
}

} // namespace

Stringer::Stringer() : Stringer(false) {}

// The text is held by shared pointer: a copied writer appends to the same text but keeps its own
// stack.
Stringer::Stringer(bool pretty) : _text(std::make_shared<std::string>()), _pretty(pretty) {}

Stringer Stringer::PrettyStringer()
{
    return Stringer(true);
}

void Stringer::Object()
{
    Open(true);
}

void Stringer::Array()
{
    Open(false);
}

// In an object, Key has already written the comma, so only arrays need one here. Array, Object,
// CloseObject, Object gives [{},{ in compact form.
void Stringer::Open(bool isObject)
{
    if (!_stack.empty()) {
        const ContainerState& outer = _stack.back();
        if (!outer.valueExpected)
            throw std::runtime_error(KeyRequired);
        if (outer.first || outer.isObject) {
            NewLine();
            Indent(Depth());
        } else {
            // A later element of an array: no line break after the comma.
            _text->push_back(',');
        }
    }
    _text->push_back(isObject ? '{' : '[');
    // A new array expects a value at once, a new object a key.
    _stack.push_back({true, isObject, !isObject});
}

void Stringer::CloseObject()
{
    if (_stack.empty())
        throw std::runtime_error(NoContainer);
    if (!_stack.back().isObject)
        throw std::runtime_error("No object to close");
    // Refuses an object that ends in a key without a value, such as {"a":}.
    if (_stack.back().valueExpected)
        throw std::runtime_error(ValueRequired);
    Close();
}

// There is no check for a missing value, since an array expects one at any time and may still
// close.
void Stringer::CloseArray()
{
    if (_stack.empty())
        throw std::runtime_error(NoContainer);
    if (_stack.back().isObject)
        throw std::runtime_error("No array to close");
    Close();
}

void Stringer::Close()
{
    NewLine();
    // The container is still on the stack, so one level less puts the bracket in line with the
    // start of its own entry.
    Indent(Depth() - 1);
    _text->push_back(_stack.back().isObject ? '}' : ']');
    _stack.pop_back();
    // The closed container counts as a value of the one around it.
    if (!_stack.empty())
        EndValue();
}

void Stringer::Key(const char* name)
{
    if (_stack.empty())
        throw std::runtime_error(NoContainer);
    ContainerState& container = _stack.back();
    // Also refuses a key inside an array, where valueExpected stays true.
    if (container.valueExpected)
        throw std::runtime_error(ValueRequired);
    if (!container.first)
        _text->push_back(',');
    NewLine();
    Indent(Depth());
    _text->push_back('"');
    _text->append(name);
    _text->append("\":", 2);
    container.valueExpected = true;
    container.first = false;
}

void Stringer::Value(bool value)
{
    BeginValue();
    if (value)
        _text->append("true", 4);
    else
        _text->append("false", 5);
    EndValue();
}

void Stringer::Value(int value)
{
    BeginValue();
    // Enough for a 32-bit int: -2147483648 takes 11 characters, and to_chars adds no terminator.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    _text->append(digits, static_cast<std::size_t>(end - digits));
    EndValue();
}

void Stringer::Value(double value)
{
    BeginValue();
    if (std::isfinite(value)) {
        // As printf's %.15g in the classic locale, which is what a stream with precision 15 writes.
        char digits[32];
        // 0.1 + 0.2 is written as 0.3 and 1.0 as 1, so a value may not read back bit for bit. The
        // longest form, such as -1.23456789012345e-308, takes 22 characters.
        const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15).ptr;
        _text->append(digits, static_cast<std::size_t>(end - digits));
    } else {
        // JSON has no form for them.
        _text->append("null", 4);
    }
    EndValue();
}

void Stringer::Value(const char* text)
{
    BeginValue();
    EscapedString(text);
    EndValue();
}

void Stringer::NullValue()
{
    BeginValue();
    _text->append("null", 4);
    EndValue();
}

void Stringer::BeginValue()
{
    // Must come first: back() on an empty stack is undefined.
    ThrowIfInvalidState();
    const ContainerState& container = _stack.back();
    if (!container.isObject) {
        if (!container.first)
            _text->push_back(',');
        NewLine();
        Indent(Depth());
    }
}

void Stringer::EndValue()
{
    ContainerState& container = _stack.back();
    container.first = false;
    // An object goes back to wanting a key, an array goes on wanting values.
    container.valueExpected = !container.isObject;
}

void Stringer::ThrowIfInvalidState() const
{
    if (_stack.empty())
        throw std::runtime_error(NoContainer);
    if (!_stack.back().valueExpected)
        throw std::runtime_error(KeyRequired);
}

void Stringer::ThrowIfInconsistent() const
{
    if (!_stack.empty())
        throw std::runtime_error("All objects and arrays shall be closed");
}

// Refers to the live text, which later calls extend.
const std::string& Stringer::Text() const
{
    return *_text;
}

void Stringer::EscapedString(const char* text)
{
    std::string& out = *_text;
    out.push_back('"');
    // Runs of bytes that need no escape are appended whole.
    const char* run = text;
    const char* at = text;
    for (; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (!NeedsEscape(byte))
            continue;
        // For a, line feed, b this appends a, then the escape follows, and the run restarts at b.
        out.append(run, static_cast<std::size_t>(at - run));
        run = at + 1;
        const char escape = ShortEscape(byte);
        if (escape != 0) {
            const char pair[2] = {'\\', escape};
            out.append(pair, 2);
        } else {
            const char unicode[6] = {'\\', 'u', '0', '0', HexDigits[byte >> 4], HexDigits[byte & 0x0F]};
            out.append(unicode, 6);
        }
    }
    // Writes what follows the last escape, or the whole text when nothing was escaped.
    out.append(run, static_cast<std::size_t>(at - run));
    out.push_back('"');
}

void Stringer::NewLine()
{
    if (_pretty)
        _text->push_back('\n');
}

void Stringer::Indent(unsigned int count)
{
    if (_pretty)
        _text->append(count, '\t');
}

// The number of open containers, so members of the outermost one get one tab.
unsigned int Stringer::Depth() const
{
    return static_cast<unsigned int>(_stack.size());
}

} // namespace Oru::Common::Serialization::Json
