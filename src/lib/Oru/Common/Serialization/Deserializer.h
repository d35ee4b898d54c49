// The deserialiser template over a format tag, a domain type and its converter.
#pragma once

namespace Oru::Common::Serialization {

// Specialised per format (Json/JsonDeserializer.h).
template <typename Format, typename T, typename C>
class Deserializer;

} // namespace Oru::Common::Serialization
