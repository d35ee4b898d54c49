// Lever reports through the value table, with their effects on the hysteresis and the progress bar.
#include "Oru/DevireController/Tessolan/Features/Lever.h"

#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/IValueFilterProvider.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Features/Hysteresis.h"

namespace Oru::DevireController::Tessolan::Features {

Lever::Lever(const IValueFilterProvider* filter) : _values([](uint8_t b) { return static_cast<int>(b); }, filter) {}

void Lever::SetFilter(const IValueFilterProvider* filter)
{
    _values.SetFilter(filter);
}

int Lever::GetFilteredValue(uint8_t raw) const
{
    return _values.Get(raw);
}

void Lever::SetValue(Module& module, int /*index*/, int raw)
{
    // The conversion keeps the low byte, which is raw modulo 256 also for a negative raw.
    const int position = GetFilteredValue(static_cast<uint8_t>(raw));
    if (position == _position.load())
        return;
    _position.store(position);
    if (module.Has<Hysteresis>())
        module.Get<Hysteresis>().Disable();
    if (_showOnProgressBar.load() && module.Has<Oru::DevireController::Features::OledFeature>()) {
        auto& oled = module.Get<Oru::DevireController::Features::OledFeature>();
        oled.SetProgress(static_cast<uint8_t>(position & 0xFF));
        oled.SetProgressDirty(true);
    }
    emit changed(Oru::DevireController::Features::LeverEventArgs{position});
}

void Lever::WriteModified(Communication::ICommunicationProtocol& /*protocol*/,
                          std::vector<std::future<void>>& /*futures*/)
{
}

} // namespace Oru::DevireController::Tessolan::Features
