// The icon buttons of protocol-backed modules: each icon key shows one OLED slot, the master keys none.
#pragma once

#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/ModuleType.h"

#include <cstdint>
#include <memory>

namespace Oru::DevireController::Tessolan::Features {

// Every operation takes a key of the module. On types A, G and B the first
// five keys are master keys without an icon and the keys from 5 on are the
// icon buttons 0 and up; on type C every key is an icon button. The icon
// button's slot comes from GetIconIndexForKey.
class IconButtons : public Oru::DevireController::Features::IconButtonsFeature
{
    Q_OBJECT

public:
    using KeysFeature = Oru::DevireController::Features::KeysFeature;
    using ILedsFeature = Oru::DevireController::Features::ILedsFeature;
    using OledFeature = Oru::DevireController::Features::OledFeature;

    IconButtons(ModuleType type, const std::shared_ptr<KeysFeature>& keys, const std::shared_ptr<ILedsFeature>& leds,
                const std::shared_ptr<OledFeature>& oled);

    // Threads: any.
    ModuleType GetType() const { return _type; }

    // Keys 0 to 4 of every type but C.
    // Threads: any.
    bool IsMaster(uint16_t key) const;
    // The OLED slot of `key`; a master key fails with GetIconIndexForKey's
    // PreCondition (its icon-button number wraps below 0 to a large value).
    // Threads: any.
    uint16_t MapIconLocation(uint16_t key) const;

    // The key count, less the five master keys unless the type is C.
    // Threads: any.
    uint16_t GetIconButtonCount() const override;
    // The setters and toggles do nothing for a master key; the getters fail
    // for one (see MapIconLocation).
    // Threads: main, web.
    void SetIcon(uint16_t key, uint16_t icon, uint16_t alternateIcon) override;
    // Threads: any.
    uint16_t GetIcon(uint16_t key) const override;
    // Threads: main, web.
    void SetBottomIcon(uint16_t key, uint16_t icon, uint16_t alternateIcon) override;
    // Threads: any.
    uint16_t GetBottomIcon(uint16_t key) const override;
    // Threads: main, web.
    void SetTopIcon(uint16_t key, uint16_t icon, uint16_t alternateIcon) override;
    // Threads: any.
    uint16_t GetTopIcon(uint16_t key) const override;
    // Threads: main, web.
    void ToggleIcon(uint16_t key) override;
    // Threads: main, web.
    void ToggleTopIcon(uint16_t key) override;
    // Threads: main, web.
    void ToggleBottomIcon(uint16_t key) override;

private:
    const ModuleType _type;
};

} // namespace Oru::DevireController::Tessolan::Features
