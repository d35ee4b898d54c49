// Splitting of query and option texts at a separator character.
#pragma once

#include <string_view>
#include <vector>

namespace Oru::DevireController::Communication {

// The pieces between separators, in order, pointing into `text`. A piece may
// be empty (adjacent separators, or one at the start); no piece follows a
// separator at the very end, and an empty text gives no pieces.
std::vector<std::string_view> Split(std::string_view text, char separator);

} // namespace Oru::DevireController::Communication
