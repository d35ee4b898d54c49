// The icon layouts' tables and highlight rule, and the list of layouts.
#include "vorduc/IconLayout.h"

#include "vorduc/Module.h"

namespace Oru::DevireController::Vorduc {

IconLayout::~IconLayout() = default;

void IconLayout::SetIcons(Module&, Highlight) const {}

int IconLayout::GetIconsCount(ModuleType type)
{
    return Module::GetIconsCount(type);
}

uint16_t IconLayout::Apply(uint16_t value, int, Highlight)
{
    return value;
}

std::string to_string(IconLayout::Highlight)
{
    return {};
}

const char* EmptyLayout::GetName() const
{
    return "";
}

void EmptyLayout::SetIcons(Module&, Highlight) const {}

const IconType* EmptyLayout::GetIcons(ModuleType) const
{
    return nullptr;
}

const char* LegacyLayout::GetName() const
{
    return "";
}

const IconType* LegacyLayout::GetIcons(ModuleType) const
{
    return nullptr;
}

const char* AnotherLayout::GetName() const
{
    return "";
}

const IconType* AnotherLayout::GetIcons(ModuleType) const
{
    return nullptr;
}

const char* NoneSelectedLayout::GetName() const
{
    return "";
}

const IconType* NoneSelectedLayout::GetIcons(ModuleType) const
{
    return nullptr;
}

const char* AllSelectedLayout::GetName() const
{
    return "";
}

const IconType* AllSelectedLayout::GetIcons(ModuleType) const
{
    return nullptr;
}

const char* TestLayout::GetName() const
{
    return "";
}

const IconType* TestLayout::GetIcons(ModuleType) const
{
    return nullptr;
}

const char* TestLayout2::GetName() const
{
    return "";
}

void TestLayout2::SetIcons(Module&, Highlight) const {}

const IconType* TestLayout2::GetIcons(ModuleType) const
{
    return nullptr;
}

Layouts::Layouts() = default;

bool Layouts::SetCurrentIndex(int)
{
    return false;
}

bool Layouts::Next()
{
    return false;
}

std::shared_ptr<IconLayout> Layouts::GetCurrent() const
{
    return nullptr;
}

} // namespace Oru::DevireController::Vorduc
