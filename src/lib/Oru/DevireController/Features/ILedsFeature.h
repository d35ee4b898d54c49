// The LED feature as every user sees it: per-LED colour and alternate colour, colour tests and bulk setters.
#pragma once

#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/Feature.h"
#include "Oru/DevireController/Features/SystemColor.h"

#include <string>

namespace Oru::DevireController::Features {

class SystemPalette;

// LED i belongs to key i. An LED whose two colours differ blinks when the
// blink updater switches the shown colour set; implementations mark their
// changes so that the module's next write pass sends them. `led` arguments
// run from 0 to GetCount() - 1 unless an operation says otherwise.
class ILedsFeature : public Feature
{
    Q_OBJECT

public:
    // `palette` outlives the feature; in the system it is SystemPalette::GetInstance().
    explicit ILedsFeature(const SystemPalette& palette);

    // Both visit the feature as an ILedsFeature.
    // Threads: main, web.
    void Accept(FeaturesVisitor& visitor) override;
    // Threads: main, web.
    void Accept(const ConstFeaturesVisitor& visitor) const override;

    // Threads: any.
    virtual int GetCount() const = 0;
    // Whether changes wait to be written.
    // Threads: any.
    virtual bool IsDirty() const = 0;
    // Threads: any.
    virtual bool IsBlinking(int led) const;
    // Blinking, Any (lit), or a palette colour that both colours equal in the
    // process-wide palette; any other value throws PreCondition.
    // Threads: any.
    virtual bool Is(int led, SystemColor color) const;
    // Threads: any.
    virtual bool IsOff(int led) const;
    // Threads: any.
    virtual ColorRgb GetColor(int led) const = 0;
    // Threads: any.
    virtual ColorRgb GetAlternateColor(int led) const = 0;
    // "Off", a palette colour's name, or '#' and six upper-case hexadecimal
    // digits; the alternate colour is not considered.
    // Threads: any.
    virtual std::string ToString(int led) const;
    // Threads: main, web.
    virtual void Set(int led, ColorRgb color, ColorRgb alternateColor) = 0;
    // The bulk setters go through Set, LED by LED in index order. System
    // colours are taken from the palette at its intensity of the moment; a
    // value that is no palette colour throws PreCondition before any LED changes.
    // Threads: main, web.
    virtual void SetAll(ColorRgb color);
    // Threads: main, web.
    virtual void SetAll(ColorRgb color, ColorRgb alternateColor);
    // Threads: main, web.
    virtual void SetAll(SystemColor color);
    // Threads: main, web.
    virtual void SetAll(SystemColor color, SystemColor alternateColor);
    // Selects which of the two colours is shown.
    // Threads: main.
    virtual void ShowAlternateColors(bool show) = 0;

    // Threads: any.
    const SystemPalette& GetPalette() const { return _palette; }

private:
    const SystemPalette& _palette;
};

} // namespace Oru::DevireController::Features
