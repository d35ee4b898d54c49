// Splitting of texts at a separator character.
#include "Oru/DevireController/Web/Split.h"

namespace Oru::DevireController::Communication {

// Cuts a text into views at one separator and picks that separator from a list; the views hold no
// copy, so the text must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, found - start));
        // Stepping past the separator makes "x;;y" give "x", "" and "y".
        start = found + 1;
    }
    return pieces;
}

char FindSeparator(std::string_view text, std::string_view candidates)
{
    // An earlier candidate wins even when a later one stands first in `text`.
    for (const char candidate : candidates) {
        if (text.find(candidate) != std::string_view::npos)
            return candidate;
    }
    return '\0';
}

} // namespace Oru::DevireController::Communication
