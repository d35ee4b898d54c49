// One backtrace line split into module, symbol, signature parts, offset and address.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Oru::Wy::Core {

// Parses a line in the platform's symbol format,
//   module(mangled+0xoffset) [0xaddress]
// where the symbol, the offset or the module may be missing. Module, file and
// mangled text view the line the symbol was filled from, which must outlive the
// symbol; the signature parts view the symbol's own demangled signature, so a
// copy points its parts into its own signature again.
class Symbol
{
public:
    Symbol() = default;
    Symbol(const Symbol& other);
    Symbol& operator=(const Symbol& other);

    // Parses `line` into every field; throws Exception::PreCondition for a
    // signature with an opening but no closing parenthesis.
    void Fill(std::string_view line);
    // The address from the last bracketed text of `line`; 0 without one.
    void ParseAddress(std::string_view line);
    // Splits the signature into name, parameters, scope, namespace, class and function.
    void ParseSignature();

    std::string_view GetModule() const { return _module; }
    std::string_view GetFile() const { return _file; }
    std::string_view GetMangled() const { return _mangled; }
    const std::string& GetSignature() const { return _signature; }
    std::string_view GetName() const { return _name; }
    std::string_view GetScope() const { return _scope; }
    std::string_view GetNamespace() const { return _namespace; }
    std::string_view GetClass() const { return _class; }
    std::string_view GetFunction() const { return _function; }
    std::string_view GetParameters() const { return _parameters; }
    int32_t GetOffset() const { return _offset; }
    uint64_t GetAddress() const { return _address; }

private:
    friend class StackInfo;

    // The symbol's own copy of its line, when it must outlive the line it was
    // parsed from; shared, so copies keep their views valid.
    std::shared_ptr<const std::string> _line;

    std::string_view _module;
    std::string_view _file;
    std::string_view _mangled;
    std::string _signature;
    std::string_view _name;
    std::string_view _scope;
    std::string_view _namespace;
    std::string_view _class;
    std::string_view _function;
    std::string_view _parameters;
    int32_t _offset = 0;
    uint64_t _address = 0;
};

} // namespace Oru::Wy::Core
