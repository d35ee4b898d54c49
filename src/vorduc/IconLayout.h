// Icon layouts: which OLED icon each key slot of a display module shows, and the list cycled through.
#pragma once

#include "vorduc/IconType.h"
#include "vorduc/ModuleType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Oru::DevireController::Vorduc {

class Module;

// Slot 2·i is the upper icon of icon position i, slot 2·i + 1 the lower one; an odd
// icon value is the selected form of the even value below it.
class IconLayout
{
public:
    enum class Highlight : int
    {
        Default = 0,
        Top = 1,
        Bottom = 2,
        All = 3,
        Inverted = 4,
        None = 8,
    };

    virtual ~IconLayout();
    virtual const char* GetName() const = 0;
    // Writes the layout into the module's OLED icon slots; modules without a display or a table keep theirs.
    virtual void SetIcons(Module& module, Highlight highlight) const;
    // The layout's table for the type (GetIconsCount entries), null when it has none.
    virtual const IconType* GetIcons(ModuleType type) const = 0;

    static int GetIconsCount(ModuleType type);
    // The value of one slot under a highlight.
    static uint16_t Apply(uint16_t value, int slot, Highlight highlight);
};

// "Default", "Top", "Bottom", "All", "Inverted", "None"; the empty text for 5 to 7.
std::string to_string(IconLayout::Highlight highlight);

class EmptyLayout : public IconLayout
{
public:
    const char* GetName() const override;
    void SetIcons(Module& module, Highlight highlight) const override;
    const IconType* GetIcons(ModuleType type) const override;
};

class LegacyLayout : public IconLayout
{
public:
    const char* GetName() const override;
    const IconType* GetIcons(ModuleType type) const override;
};

class AnotherLayout : public IconLayout
{
public:
    const char* GetName() const override;
    const IconType* GetIcons(ModuleType type) const override;
};

class NoneSelectedLayout : public IconLayout
{
public:
    const char* GetName() const override;
    const IconType* GetIcons(ModuleType type) const override;
};

class AllSelectedLayout : public IconLayout
{
public:
    const char* GetName() const override;
    const IconType* GetIcons(ModuleType type) const override;
};

class TestLayout : public IconLayout
{
public:
    const char* GetName() const override;
    const IconType* GetIcons(ModuleType type) const override;
};

class TestLayout2 : public IconLayout
{
public:
    const char* GetName() const override;
    void SetIcons(Module& module, Highlight highlight) const override;
    const IconType* GetIcons(ModuleType type) const override;
};

// The layouts cycled through: Legacy, then Another; no layout is current at first.
class Layouts
{
public:
    Layouts();

    // False when the list is empty, the index is the current one or outside the list.
    bool SetCurrentIndex(int index);
    // False when the list is empty; otherwise the next layout, the first after the last.
    bool Next();

    int GetCurrentIndex() const { return _currentIndex; }
    // The current layout; null while none is chosen.
    std::shared_ptr<IconLayout> GetCurrent() const;
    const std::vector<std::shared_ptr<IconLayout>>& GetLayouts() const { return _layouts; }

private:
    std::vector<std::shared_ptr<IconLayout>> _layouts;
    int _currentIndex = -1;
};

} // namespace Oru::DevireController::Vorduc
