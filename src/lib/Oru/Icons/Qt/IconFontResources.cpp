// The compiled-in resources of the icon fonts.
#include "Oru/Icons/Qt/IconFontResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the resource's initialiser in the namespace it is used in,
// so it runs in the global one.
static void InitIconFontResources()
{
    Q_INIT_RESOURCE(IconFonts);
}

namespace Oru::Icons::Qt {

void EnsureIconFontResources()
{
    static bool registered = false;
    if (!registered) {
        InitIconFontResources();
        registered = true;
    }
}

} // namespace Oru::Icons::Qt
