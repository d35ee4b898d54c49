// The JSON deserialiser: jsoncpp parses the text and a converter fills the value.
#include "Oru/Common/Serialization/Json/JsonDeserializer.h"

#include <json/reader.h>

#include <memory>
#include <string>

namespace Oru::Common::Serialization::Json {

void Parse(const Buffer& input, ::Json::Value& value)
{
    ::Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<::Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(input.Pointer(), input.Pointer() + input.Size(), &value, &errors))
        throw InvalidFormatException("The input could not be parsed by the deserializer");
}

} // namespace Oru::Common::Serialization::Json
