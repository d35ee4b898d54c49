// The converter base that writes a domain value into a JSON text writer.
#pragma once

#include "Oru/Common/Serialization/Converter.h"
#include "Oru/Common/Serialization/Json/Stringer.h"

namespace Oru::Common::Serialization::Json {

template <typename T>
class ToJsonConverter : public Converter<T, Stringer>
{
};

} // namespace Oru::Common::Serialization::Json
