// The process-wide icon name tables and the icon lookups over icon buttons.
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"

#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/IconHelper.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/System/Mutex.h"
#include "Oru/Wy/Core/System/ThreadSafety.h"

#include <utility>

using Oru::DevireController::Features::IconButtonsFeature;
using Oru::DevireController::Features::IconHelper;

namespace Oru::DevireController {

namespace {

// Holds the current tables. The lock is a leaf, held only to copy or
// replace the pointer.
class CurrentTables
{
public:
    static CurrentTables& Instance()
    {
        static CurrentTables instance;
        return instance;
    }

    // The returned copy shares ownership, so a caller can go on reading its tables after another
    // thread has replaced them.
    std::shared_ptr<const IconNameTables> Get()
    {
        Oru::Wy::Core::MutexLock lock(_mutex);
        return _tables;
    }

    // The replaced tables are released after the lock.
    std::shared_ptr<const IconNameTables> Set(std::shared_ptr<const IconNameTables> tables)
    {
        // Null is turned into empty tables here, before the lock is taken, so Get never returns
        // null and its callers dereference the result unchecked.
        if (!tables)
            tables = std::make_shared<const IconNameTables>();
        Oru::Wy::Core::MutexLock lock(_mutex);
        std::swap(_tables, tables);
        return tables;
    }

private:
    CurrentTables() : _tables(std::make_shared<const IconNameTables>()) {}

    Oru::Wy::Core::Mutex _mutex;
    std::shared_ptr<const IconNameTables> _tables ORU_GUARDED_BY(_mutex);
};

} // namespace

std::shared_ptr<const IconNameTables> GetIconNameTables()
{
    return CurrentTables::Instance().Get();
}

void SetIconNameTables(std::shared_ptr<const IconNameTables> tables)
{
    CurrentTables::Instance().Set(std::move(tables));
}

std::string GetIconName(unsigned short id)
{
    // One snapshot serves both the size check and the indexing; fetching the tables twice could
    // pair the size of one version with the names of another.
    const auto tables = GetIconNameTables();
    if (id < tables->idToName.size())
        return tables->idToName[id];
    if (id < IconHelper::Count)
        return IconHelper::GetString(id);
    return "Undefined";
}

} // namespace Oru::DevireController

int GetIconIndex(const std::string& name)
{
    const auto tables = Oru::DevireController::GetIconNameTables();
    // Only pack names are in this map, so a built-in name that GetIconName returns for a low id
    // gives -1 here.
    const auto found = tables->nameToId.find(name);
    return found == tables->nameToId.end() ? -1 : found->second;
}

int GetIconIndex(std::string_view name)
{
    // The explicit std::string selects the other overload; passing the view on would call this
    // function again without end.
    return GetIconIndex(std::string(name));
}

namespace {

// The first slot of the icon buttons whose icon, masked, equals `id` masked.
int FindMasked(const IconButtonsFeature& feature, unsigned short id, unsigned short mask)
{
    const int count = feature.GetKeys()->GetCount();
    // With mask 0xFFFE, ids 6 and 7 both become 6 and match each other; with 0xFFFF only the same
    // id matches.
    const unsigned masked = id & mask;
    // Slots count from key 0, not from the first icon button: the bottom icon of key 5 is slot 11
    // wherever the loop starts.
    for (int button = feature.GetFirstIconButton(); button < count; ++button) {
        const auto index = static_cast<uint16_t>(button);
        if ((feature.GetTopIcon(index) & mask) == masked)
            return 2 * button;
        if ((feature.GetBottomIcon(index) & mask) == masked)
            return 2 * button + 1;
    }
    return -1;
}

} // namespace

int FindExactIcon(const IconButtonsFeature& feature, unsigned short id)
{
    return FindMasked(feature, id, 0xFFFF);
}

int FindIcon(const IconButtonsFeature& feature, unsigned short id)
{
    const int exact = FindExactIcon(feature, id);
    // The exact pass covers all buttons before the masked one starts, so an exact match on a later
    // button beats a twin on an earlier one. For id 7, with 6 on top of key 0 and 7 at the bottom
    // of key 2, the result is 5, not 0.
    return exact >= 0 ? exact : FindMasked(feature, id, 0xFFFE);
}

int FindIcon(const IconButtonsFeature& feature, std::string_view name)
{
    const int icon = GetIconIndex(name);
    // Must come before the cast below, which would turn -1 into 65535 and search for that as an
    // id.
    PRECONDITION(icon >= 0, "Unknown icon " + std::string(name));
    return FindIcon(feature, static_cast<unsigned short>(icon));
}
