// Icon names by id and ids by name, from the built-in names and the installed OLED pack, and the buttons that show an icon.
#pragma once

#include "Oru/ResourcesLibrary/SkivelPack/SkivelHeader.h"
#include "Oru/Wy/Core/PStringCollectionView.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Oru::DevireController {

namespace Features {
class IconButtonsFeature;
}

// The names of one reading of the OLED pack. A published table is never
// changed: a new reading publishes a new one, and a reader keeps the table
// it took for as long as it needs it.
struct IconNameTables
{
    IconNameTables() = default;
    // The view points into the table's own storage.
    IconNameTables(const IconNameTables&) = delete;
    IconNameTables& operator=(const IconNameTables&) = delete;

    // The pack header that was read; starts as the default header.
    Oru::ResourcesLibrary::OledPackHeader header;
    // The pack's names in pack order over the header's name array, the first
    // with the pack's first icon id.
    Oru::Wy::Core::PStringCollectionView icons;
    // The built-in names below the pack's first id, then the pack's names.
    std::vector<std::string> idToName;
    // The pack's names only; a repeated name keeps its last id.
    std::map<std::string, int> nameToId;
};

// The current tables; empty ones before the first publication.
// Threads: any.
std::shared_ptr<const IconNameTables> GetIconNameTables();
// Replaces the current tables; null publishes empty ones.
// Threads: any.
void SetIconNameTables(std::shared_ptr<const IconNameTables> tables);

// The pack's name of `id`, else the built-in name below IconHelper::Count,
// else "Undefined".
// Threads: any.
std::string GetIconName(unsigned short id);

} // namespace Oru::DevireController

// Threads: any.

// The id of a pack icon name; -1 for any other name, which is not entered.
int GetIconIndex(const std::string& name);
int GetIconIndex(std::string_view name);
// The slot (key index × 2, + 1 for the bottom) of the first icon button that
// shows `id`, top before bottom; -1 when none does.
int FindExactIcon(const Oru::DevireController::Features::IconButtonsFeature& feature, unsigned short id);
// FindExactIcon, else the first button that shows `id` or its "_Selected"
// twin (the ids with their lowest bit cleared); -1 when none does.
int FindIcon(const Oru::DevireController::Features::IconButtonsFeature& feature, unsigned short id);
// FindIcon of the name's id; PreCondition "icon >= 0 Unknown icon <name>"
// for a name that is no pack icon.
int FindIcon(const Oru::DevireController::Features::IconButtonsFeature& feature, std::string_view name);
