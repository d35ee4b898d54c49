// URL decoding of query strings.
#pragma once

#include <string>
#include <string_view>

namespace Oru::DevireController::Communication {

// Percent escapes become their bytes; '+' stays '+' (the key routes separate with
// it). An empty text or an empty result is PreCondition "PreCondition length > 0".
std::string DecodeUrl(std::string_view text);

} // namespace Oru::DevireController::Communication
