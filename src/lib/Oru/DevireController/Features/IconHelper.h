// The names of the built-in OLED icons.
#pragma once

#include <cstdint>

namespace Oru::DevireController::Features {

// Ids come in pairs: an even id is an icon and the next odd id the same icon
// drawn as selected ("_Selected"), except the pair 2 "BLACK", 3 "WHITE".
// Ids from Count on belong to the icon packs in the modules' flash.
class IconHelper
{
public:
    static constexpr unsigned int Count = 212;

    IconHelper() = delete;

    // The name of built-in icon `id`; an empty text from Count on, so that an
    // id from a request or a pack is never read past the table.
    static const char* GetString(unsigned int id);
};

} // namespace Oru::DevireController::Features
