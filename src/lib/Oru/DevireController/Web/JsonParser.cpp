// JSON request parsing over jsoncpp's default reader settings.
#include "Oru/DevireController/Web/JsonParser.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/Wy/Core/SourceInfo.h"

namespace Oru::DevireController {

namespace {

// Parses request texts with a single jsoncpp reader, built once with a nesting limit and used
// under a mutex. Failures the reader returns and those it throws end in the same exception.
std::unique_ptr<Json::CharReader> NewReader()
{
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = JsonParser::MaxNesting;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

} // namespace

JsonParser::JsonParser() : _reader(NewReader())
{
}

Json::Value JsonParser::ParseRestRequest(const std::string& text)
{
    Json::Value value;
    // The reader would report an empty text as a syntax error.
    if (text.empty())
        return value;
    std::string errors;
    bool parsed = false;
    {
        Oru::Wy::Core::MutexLock lock(_mutex);
        try {
            parsed = _reader->parse(text.data(), text.data() + text.size(), &value, &errors);
        } catch (const Json::Exception& e) {
            // The nesting limit is raised, not reported.
            errors = e.what();
        }
    }
    // Thrown after the lock's block has ended, so building the message holds up no other parse.
    if (!parsed)
        throw DevireControllerException(ORU_SOURCE_INFO,
                                        "Unable to parse request to JSON " + errors + " \"" + text + "\"");
    return value;
}

std::string JsonParser::JsonToString(const Json::Value& value)
{
    // Uses no reader and hence needs no lock.
    return value.toStyledString();
}

} // namespace Oru::DevireController
