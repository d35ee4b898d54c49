// Splitting of query and option texts at a separator character, and the choice of the separator.
#pragma once

#include <string_view>
#include <vector>

namespace Oru::DevireController::Communication {

// The pieces between separators, in order, pointing into `text`. A piece may
// be empty (adjacent separators, or one at the start); no piece follows a
// separator at the very end, and an empty text gives no pieces.
std::vector<std::string_view> Split(std::string_view text, char separator);

// The first of `candidates`, in their order, that occurs in `text`; '\0' when none does.
char FindSeparator(std::string_view text, std::string_view candidates);

} // namespace Oru::DevireController::Communication
