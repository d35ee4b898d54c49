// Escaping of texts inserted into hand-written JSON documents.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace Oru::DevireController::Communication {

// Quote, backslash and control characters become JSON escapes; a byte that is
// no part of a well-formed UTF-8 sequence becomes "\ufffd"; every other byte,
// UTF-8 sequences included, is copied unchanged.
std::ostream& WriteJsonEscaped(std::ostream& os, std::string_view text);
std::string JsonEscape(std::string_view text);

} // namespace Oru::DevireController::Communication
