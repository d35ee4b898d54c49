// URL decoding through civetweb.
#include "Oru/DevireController/Web/DecodeUrl.h"

#include "Oru/Wy/Core/Exception.h"

#include <civetweb.h>

#include <climits>
#include <vector>

namespace Oru::DevireController::Communication {

std::string DecodeUrl(std::string_view text)
{
    PRECONDITION(text.size() < INT_MAX / 2);
    int length = static_cast<int>(text.size());
    PRECONDITION(length > 0);
    // Decoding never lengthens the text; twice its length leaves room for the terminator.
    std::vector<char> buffer(text.size() * 2, '\0');
    length = mg_url_decode(text.data(), length, buffer.data(), static_cast<int>(buffer.size()), 0);
    PRECONDITION(length > 0);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

} // namespace Oru::DevireController::Communication
