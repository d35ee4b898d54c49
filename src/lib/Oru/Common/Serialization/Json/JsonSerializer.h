// The JSON serialiser: a converter writes the value into a compact writer, whose text is the result.
#pragma once

#include "Oru/Common/Serialization/Exception.h"
#include "Oru/Common/Serialization/Serializer.h"
#include "Oru/Common/Serialization/StringBuffer.h"
#include "Oru/Common/Serialization/Json/Stringer.h"

#include <memory>

namespace Oru::Common::Serialization {

namespace Json {
// The format tag of the JSON serialiser.
struct SerializerImpl
{
};
} // namespace Json

// C is a Json::ToJsonConverter of T.
template <typename T, typename C>
class Serializer<Json::SerializerImpl, T, C>
{
public:
    // Throws InvalidConversionException with the converter's message when it refuses the
    // value, and the writer's std::runtime_error when the converter misused it.
    std::unique_ptr<Buffer> Serialize(const T& value) const
    {
        Json::Stringer stringer;
        const ConversionResult result = _converter.To(value, stringer);
        if (!result.success)
            throw InvalidConversionException(result.message.c_str());
        stringer.ThrowIfInconsistent();
        return std::make_unique<StringBuffer>(stringer.Text());
    }

private:
    C _converter;
};

} // namespace Oru::Common::Serialization
