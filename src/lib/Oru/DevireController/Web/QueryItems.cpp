// Query item splitting.
#include "Oru/DevireController/Web/QueryItems.h"

namespace Oru::DevireController::Communication {

// Cuts query texts into views without copying, at a separator that FindSeparator can pick
// beforehand.
std::vector<std::string_view> SplitItems(std::string_view text, char separator)
{
    std::vector<std::string_view> items;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t next = text.find(separator, start);
        if (next == std::string_view::npos) {
            items.push_back(text.substr(start));
            break;
        }
        items.push_back(text.substr(start, next - start));
        // For "a,,b," this gives "a", "" and "b"; then `start` equals the size and the loop ends.
        start = next + 1;
    }
    return items;
}

char FindSeparator(std::string_view text, std::string_view candidates)
{
    // Candidate order decides, not position: "a+b,c" with ",+" gives ','.
    for (const char candidate : candidates) {
        if (text.find(candidate) != std::string_view::npos)
            return candidate;
    }
    return '\0';
}

} // namespace Oru::DevireController::Communication
