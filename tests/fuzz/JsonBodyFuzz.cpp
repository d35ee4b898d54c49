// Request bodies on the web interface's JSON reader: refusals are its own exception; deep
// nesting must be refused before the reader's recursion outgrows a worker's stack.
#include "FuzzTarget.h"

#include "Oru/DevireController/Web/JsonParser.h"
#include "Oru/Wy/Core/BaseException.h"

#include <string>

namespace Oru::Fuzz {

std::vector<Input> Seeds()
{
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::string deepObjects = [] {
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "{\"a\":";
        return text + "1" + std::string(200, '}');
    }();
    // Ordinary bodies of the input routes, and the hostile ones of their tests.
    return {
        Bytes(R"({"keys":["Menu","Shift"],"duration":100,"delay":20})"),
        Bytes(R"({"lever":{"from":0,"to":255,"duration":20}})"),
        Bytes(""),
        Bytes("{"),
        Bytes(deep),
        Bytes(deepObjects),
        Bytes(std::string(32, '[') + std::string(32, ']')),
        Bytes(std::string(33, '[') + std::string(33, ']')),
        Bytes("\"\xff\xfe\""),
    };
}

} // namespace Oru::Fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Oru::DevireController::JsonParser parser;
    try {
        parser.ParseRestRequest(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Oru::Wy::Core::BaseException&) {
    }
    return 0;
}
