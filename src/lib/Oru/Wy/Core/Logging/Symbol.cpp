// Parsing of the platform's backtrace symbol lines.
#include "Oru/Wy/Core/Logging/Symbol.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/TypeInfo.h"

#include <charconv>

namespace Oru::Wy::Core {

namespace {
// The leading hexadecimal digits of `text` (no prefix); 0 when there are none.
uint64_t ParseHex(std::string_view text)
{
    uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

// The text after position `from`, or nothing when `from` lies beyond the end.
std::string_view After(std::string_view text, size_t from)
{
    return from < text.size() ? text.substr(from) : std::string_view();
}

// `view` points into `from`; the same characters of `to`.
std::string_view Rebase(std::string_view view, const std::string& from, const std::string& to)
{
    if (view.data() == nullptr)
        return {};
    return std::string_view(to.data() + (view.data() - from.data()), view.size());
}

// Splits `text` at its last ':' into the part before the double colon and the part after the
// colon; false, with both parts untouched, when there is no colon.
bool SplitAtLastColon(std::string_view text, std::string_view& scope, std::string_view& last)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return false;
    last = text.substr(colon + 1);
    scope = text.substr(0, colon > 0 ? colon - 1 : 0);
    return true;
}
} // namespace

Symbol::Symbol(const Symbol& other)
{
    *this = other;
}

Symbol& Symbol::operator=(const Symbol& other)
{
    if (this == &other)
        return *this;
    _line = other._line;
    _module = other._module;
    _file = other._file;
    _mangled = other._mangled;
    _signature = other._signature;
    _name = Rebase(other._name, other._signature, _signature);
    _scope = Rebase(other._scope, other._signature, _signature);
    _namespace = Rebase(other._namespace, other._signature, _signature);
    _class = Rebase(other._class, other._signature, _signature);
    _function = Rebase(other._function, other._signature, _signature);
    _parameters = Rebase(other._parameters, other._signature, _signature);
    _offset = other._offset;
    _address = other._address;
    return *this;
}

void Symbol::Fill(std::string_view line)
{
    _module = _file = _mangled = {};
    _offset = 0;
    _address = 0;

    size_t start = 0;
    const size_t open = line.find('(');
    if (open != std::string_view::npos) {
        _module = line.substr(0, open);
        const size_t slash = _module.rfind('/');
        _file = slash == std::string_view::npos ? _module : _module.substr(slash + 1);
        start = open + 1;
    }

    size_t end = line.find(')', start);
    if (end == std::string_view::npos)
        end = line.rfind('[');
    if (end == std::string_view::npos)
        end = line.size();
    if (end < start)
        end = start;
    const std::string_view symbolText = line.substr(start, end - start);

    // The plus sign is looked for inside the symbol text only, so that a plus
    // further on in the line cannot stretch the mangled name past it.
    const size_t plus = symbolText.find('+');
    if (plus != std::string_view::npos) {
        _mangled = symbolText.substr(0, plus);
        // Skips the plus sign and the 0x prefix.
        _offset = static_cast<int32_t>(ParseHex(After(symbolText, plus + 3)));
    } else {
        _mangled = symbolText;
    }

    ParseAddress(line);
    _signature = TypeInfo::Demangle(std::string(_mangled).c_str());
    ParseSignature();
}

void Symbol::ParseAddress(std::string_view line)
{
    _address = 0;
    const size_t open = line.rfind('[');
    const size_t close = line.rfind(']');
    if (open == std::string_view::npos || close == std::string_view::npos)
        return;
    // Skips the bracket and the 0x prefix.
    const size_t from = open + 3;
    if (from < close)
        _address = ParseHex(line.substr(from, close - from));
}

void Symbol::ParseSignature()
{
    using std::string;
    _name = _scope = _namespace = _class = _function = _parameters = {};
    if (_signature.empty())
        return;

    const std::string_view signature(_signature);
    const size_t begin = signature.find('(');
    if (begin != std::string_view::npos) {
        _name = signature.substr(0, begin);
        const size_t end = signature.rfind(')');
        PRECONDITION(end != string::npos);
        _parameters = end > begin ? signature.substr(begin + 1, end - begin - 1) : signature.substr(begin + 1, 0);
    } else {
        _name = signature;
    }

    if (!SplitAtLastColon(_name, _scope, _function)) {
        _function = _name;
        return;
    }
    if (!SplitAtLastColon(_scope, _namespace, _class))
        _class = _scope;
}

} // namespace Oru::Wy::Core
