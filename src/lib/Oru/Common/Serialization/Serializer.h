// The serialiser template over a format tag, a domain type and its converter.
#pragma once

namespace Oru::Common::Serialization {

// Specialised per format (Json/JsonSerializer.h).
template <typename Format, typename T, typename C>
class Serializer;

} // namespace Oru::Common::Serialization
