// Compact JSON writing and default-setting parsing over jsoncpp.
#include "Oru/Wy/Core/Serialization/Json/JsonText.h"

#include "Oru/Wy/Core/Exception.h"

#include <memory>

namespace Oru::Wy::Core::JsonText {

// Converts jsoncpp values to text and back, with a new builder in each call so that calls share no
// settings.
std::string Write(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

void Read(const std::string& text, Json::Value& value)
{
    const Json::CharReaderBuilder builder;
    // newCharReader returns a raw pointer the caller must delete, hence the unique_ptr.
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    const bool ok = reader->parse(text.data(), text.data() + text.size(), &parsed, &errors);
    POSTCONDITION(ok, errors);
    // Swapping avoids copying the parsed tree; the old contents are freed with parsed.
    value.swap(parsed);
}

} // namespace Oru::Wy::Core::JsonText
