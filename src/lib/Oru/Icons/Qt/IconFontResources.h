// The compiled-in resources of the icon fonts.
#pragma once

namespace Oru::Icons::Qt {

// Registers ":/oru/icons/fonts/" with Qt's resource system; later calls do nothing.
// Main thread only.
void EnsureIconFontResources();

} // namespace Oru::Icons::Qt
