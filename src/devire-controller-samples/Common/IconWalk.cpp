// The icon walk of the OLED samples.
#include "Common/IconWalk.h"

#include "Common/Application.h"
#include "Common/RaiseCount.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/Wy/Core/DecimalOption.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Oru::DevireController::Sample {

using Features::OledFeature;

namespace {

// Sets `value` when `word` (the argument at `index`, its prefix dropped)
// begins with `name`: from the text after a ':' or '=' right behind the name,
// else from the next argument, which `index` then passes; false for another word.
// A number outside 16 bits is refused with its message and sets `refused`.
bool ReadOption(const std::string& word, const char* name, int& index, int argc, char** argv, uint16_t& value,
                bool& refused)
{
    const std::size_t length = std::strlen(name);
    // Only the beginning of the word has to match, so "firstly" counts as "first" too. `name` must
    // be given in lower case, since only the word's letters are lowered.
    if (word.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(word[i])) != name[i])
            return false;
    }
    std::string typed = argv[index];
    const char* text = nullptr;
    // "-first=12" arrives as "first=12": the character at position 5 is '=', so the number text
    // starts at position 6. "first 12" takes the other branch and reads the next argument.
    if (word.size() > length && (word[length] == ':' || word[length] == '=')) {
        text = word.c_str() + length + 1;
    } else if (index + 1 < argc && argv[index + 1] != nullptr) {
        // The refusal message needs both arguments, so they are joined before `index` moves on.
        typed += std::string(" ") + argv[index + 1];
        text = argv[++index];
    }
    // An option that ends the command line has no text: `value` keeps its setting and the word
    // still counts as recognised.
    if (text != nullptr && !Oru::Wy::Core::ReadDecimal(text, value))
        refused = Application::RefuseOption(typed) != 0;
    return true;
}

} // namespace

int ParseIconRange(int argc, char** argv, uint16_t& first, uint16_t& last, uint16_t& icon)
{
    if (argv == nullptr || argc < 2)
        return 0;
    bool refused = false;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        std::string word = argv[i];
        if (!word.empty() && (word[0] == '-' || word[0] == '/'))
            word.erase(0, 1);
        // ReadOption leaves `i` on the argument it consumed, so the loop's own increment steps
        // past the number.
        if (!ReadOption(word, "first", i, argc, argv, first, refused))
            ReadOption(word, "last", i, argc, argv, last, refused);
    }
    // With a range of 10 to 13 the walk starts at 13; the first step computes 14, which is past
    // `last`, and so shows 10.
    icon = last;
    return refused ? 1 : 0;
}

void SetWalkIcon(IController& controller, Oru::Wy::Core::ILogger* logger, uint16_t first, uint16_t last,
                 uint16_t& current, uint16_t icon, uint16_t slot, bool skipDisconnected)
{
    // Compared before the wrap below: in a range of 10 to 11 each step asks for 11, which differs
    // from the current 10, wraps to 10 and is still marked in the next slot.
    if (icon == current)
        return;
    if (icon >= last)
        icon = first;
    current = icon;
    ORU_LOG_INFO(logger, "SetIcon(" << slot << ',' << icon << ')');
    const auto alternate = static_cast<uint16_t>(icon + 1);
    for (const std::shared_ptr<Module>& module : controller) {
        if (!module->Has<OledFeature>() || (skipDisconnected && module->IsDisconnected()))
            continue;
        OledFeature& oled = module->Get<OledFeature>();
        const uint16_t count = oled.GetSlotCount();
        // Slot 0 starts a new round and wipes the marks of the last one; in between, earlier marks
        // stay. A module with 4 slots in a walk over 6 is blank at slots 4 and 5.
        if (slot == 0 || slot >= count)
            ClearIcons(oled);
        if (slot < count)
            oled.SetIcon(slot, icon, alternate);
    }
}

void StepWalkIcon(IController& controller, Oru::Wy::Core::ILogger* logger, uint16_t first, uint16_t last,
                  uint16_t& current, uint16_t& slot, uint16_t count, bool skipDisconnected)
{
    // Computed as int, so that 65535 + 1 gives 65536 and wraps to `first` instead of overflowing
    // to 0.
    int icon = current + 1;
    if (icon > last)
        icon = first;
    SetWalkIcon(controller, logger, first, last, current, static_cast<uint16_t>(icon), slot, skipDisconnected);
    // The slot advances whatever SetWalkIcon did, and only after the call has used the old value.
    ++slot;
    if (slot >= count)
        slot = 0;
}

void ClearIcons(OledFeature& oled)
{
    const uint16_t count = oled.GetSlotCount();
    for (uint16_t slot = 0; slot < count; ++slot)
        oled.SetIcon(slot, 0, 0);
}

bool TakeOled(Module& module, Oru::Wy::Core::ILogger* logger, std::atomic<uint16_t>& iconCount)
{
    if (!module.Has<OledFeature>()) {
        ORU_LOG_INFO(logger, module.GetName() << " without oled.");
        return false;
    }
    OledFeature& oled = module.Get<OledFeature>();
    const uint16_t count = oled.GetSlotCount();
    // The count can only go up, so the walk reaches the last slot of the largest OLED taken;
    // SetWalkIcon deals with smaller ones.
    RaiseCount(iconCount, count);
    ORU_LOG_INFO(logger, module.GetName() << ' ' << count << " icons.");
    ClearIcons(oled);
    return true;
}

} // namespace Oru::DevireController::Sample
