// The button feature of modules with a display: the last keys show icons on the OLED.
#pragma once

#include "Oru/DevireController/Features/ButtonsFeature.h"

#include <cstdint>

namespace Oru::DevireController::Features {

class OledFeature;

// The base passes every icon operation to the OLED feature with the same
// arguments; the module protocol's IconButtons overrides them for the
// modules' key layouts.
class IconButtonsFeature : public ButtonsFeature
{
    Q_OBJECT

public:
    IconButtonsFeature(const std::shared_ptr<KeysFeature>& keys, const std::shared_ptr<ILedsFeature>& leds,
                       const std::shared_ptr<OledFeature>& oled);

    // Visits as icon buttons, then as buttons.
    // Threads: main, web.
    void Accept(FeaturesVisitor& visitor) override;
    // Threads: main, web.
    void Accept(const ConstFeaturesVisitor& visitor) const override;

    // The key count minus the icon-button count: the icon buttons are the last keys.
    // Threads: any.
    virtual int GetFirstIconButton() const;
    // Two slots per button: the OLED's slot count halved.
    // Threads: any.
    virtual uint16_t GetIconButtonCount() const;
    // Threads: main, web.
    virtual void SetIcon(uint16_t slot, uint16_t icon, uint16_t alternateIcon);
    // Threads: any.
    virtual uint16_t GetIcon(uint16_t slot) const;
    // Threads: main, web.
    virtual void SetBottomIcon(uint16_t button, uint16_t icon, uint16_t alternateIcon);
    // Threads: any.
    virtual uint16_t GetBottomIcon(uint16_t button) const;
    // Threads: main, web.
    virtual void SetTopIcon(uint16_t button, uint16_t icon, uint16_t alternateIcon);
    // Threads: any.
    virtual uint16_t GetTopIcon(uint16_t button) const;
    // Threads: main, web.
    virtual void ToggleIcon(uint16_t slot);
    // Threads: main, web.
    virtual void ToggleTopIcon(uint16_t button);
    // Threads: main, web.
    virtual void ToggleBottomIcon(uint16_t button);

    // Threads: any.
    const std::shared_ptr<OledFeature>& GetOled() const { return _oled; }

private:
    std::shared_ptr<OledFeature> _oled;
};

} // namespace Oru::DevireController::Features
