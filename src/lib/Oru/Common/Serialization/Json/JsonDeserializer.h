// The JSON deserialiser: jsoncpp parses the text and a converter fills the value.
#pragma once

#include "Oru/Common/Serialization/Buffer.h"
#include "Oru/Common/Serialization/ConversionResult.h"
#include "Oru/Common/Serialization/Deserializer.h"
#include "Oru/Common/Serialization/Exception.h"

#include <json/value.h>

namespace Oru::Common::Serialization {

namespace Json {
// The format tag of the JSON deserialiser.
struct DeserializerImpl
{
};

// Parses the whole buffer without comments; throws InvalidFormatException
// "The input could not be parsed by the deserializer" when it is not JSON.
void Parse(const Buffer& input, ::Json::Value& value);
} // namespace Json

// C is a Json::FromJsonConverter of T.
template <typename T, typename C>
class Deserializer<Json::DeserializerImpl, T, C>
{
public:
    // Text that is not JSON gives a failed result, not an exception; other exceptions
    // of the converter reach the caller.
    ConversionResult Deserialize(const Buffer& input, T& target) const
    {
        static const C converter{};
        ::Json::Value value;
        try {
            Json::Parse(input, value);
        } catch (const InvalidFormatException& e) {
            return {false, e.what()};
        }
        return converter.To(value, target);
    }
};

} // namespace Oru::Common::Serialization
