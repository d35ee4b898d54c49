// Splitting of query texts into items at a separator character.
#pragma once

#include <string_view>
#include <vector>

namespace Oru::DevireController::Communication {

// The items of `text`, in order: each separator ends an item (empty items
// between separators or before a leading one count); the rest after the last
// separator is one more item only when it is not empty. An empty text gives
// none. The items point into `text`.
std::vector<std::string_view> SplitItems(std::string_view text, char separator);

// The first of `candidates`, in their order, that occurs in `text`; '\0' when none does.
char FindSeparator(std::string_view text, std::string_view candidates);

} // namespace Oru::DevireController::Communication
