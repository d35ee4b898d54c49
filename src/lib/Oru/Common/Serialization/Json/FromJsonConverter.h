// The converter base that fills a domain value from a parsed JSON value.
#pragma once

#include "Oru/Common/Serialization/Converter.h"

#include <json/value.h>

namespace Oru::Common::Serialization::Json {

template <typename T>
class FromJsonConverter : public Converter<::Json::Value, T>
{
};

} // namespace Oru::Common::Serialization::Json
