// The icon layouts' tables and highlight rule, and the list of layouts.
#include "vorduc/IconLayout.h"

#include "vorduc/Module.h"

#include <array>

namespace Oru::DevireController::Vorduc {

namespace {

using I = IconType;
// One table per display module type, as many entries as the type has slots; the
// T-bar's positions without a key show `empty`.
using Table20 = std::array<IconType, 20>;
using Table14 = std::array<IconType, 14>;

// Names the types that are known to have no display. Other types without a table pass this test
// and are stopped in IconLayout::SetIcons by the null from Pick.
bool HasNoDisplay(ModuleType type)
{
    return type == ModuleType::D_Jog || type == ModuleType::E_10Buttons || type == ModuleType::F_4Buttons;
}

// Chooses among a layout's three tables. The pointer refers to static storage, so nobody frees it,
// but it carries no length: 20 entries for the first and third type, 14 for the second, and the
// caller takes the count from GetIconsCount.
const IconType* Pick(ModuleType type, const Table20& a, const Table14& b, const Table20& c)
{
    switch (type) {
    case ModuleType::A_10Buttons:
        return a.data();
    case ModuleType::B_7Buttons:
        return b.data();
    case ModuleType::C_TBar:
        return c.data();
    default:
        return nullptr;
    }
}

// Sets bit 0: 96 becomes 97, and 97 stays 97.
constexpr IconType Selected(IconType icon)
{
    return static_cast<IconType>(static_cast<uint16_t>(icon) | 1u);
}

// Sets bit 0 of every entry, `empty` included, so it suits a table such as legacyA that has none.
template <std::size_t N>
constexpr std::array<IconType, N> AllSelected(const std::array<IconType, N>& table)
{
    std::array<IconType, N> result{};
    for (std::size_t i = 0; i < N; ++i)
        result[i] = Selected(table[i]);
    return result;
}

// Entries alternate between upper and lower icon: MIX is slot 0 and CAM_F slot 1, both of icon
// position 0.
constexpr Table20 legacyA = {I::MIX,      I::CAM_F, I::RST_CAM,  I::CAM_A, I::PGM_SPD, I::CAM_G, I::SYNC_PRV,
                             I::CAM_B,    I::SORT_TC, I::CAM_H,  I::SW_TO_IN, I::CAM_C, I::POSTROLL, I::CAM_I,
                             I::PREF,     I::CAM_D, I::OSD,      I::CAM_J, I::SEARCH,  I::CAM_E};
constexpr Table14 legacyB = {I::NETWORK, I::PLAY, I::RETURN, I::E_E, I::GOTO_TC, I::LAST_CUE, I::ALL,
                             I::PGM,     I::LOCAL, I::MRV,   I::PAGE, I::PRV,    I::FAST_JOG, I::MARK};
// Keys fill icon positions 0, 2, 4, 6 and 8; the positions between them are `empty`. LEVER and
// TAKE are thus slots 16 and 17.
constexpr Table20 legacyC = {I::LOOP,   I::PLAYLIST, I::empty, I::empty, I::INSERT, I::BROWSE, I::empty,
                             I::empty,  I::GOTO_IN,  I::IN,    I::empty, I::empty,  I::GOTO_OUT, I::OUT,
                             I::empty,  I::empty,    I::LEVER, I::TAKE,  I::empty,  I::empty};

// The icon pairs of legacyA with neighbouring positions exchanged: RST_CAM and CAM_A come before
// MIX and CAM_F. The upper icons carry the selected form in the table itself, so they show it
// under Default.
constexpr Table20 anotherA = {I::RST_CAM_Selected,  I::CAM_A, I::MIX_Selected,      I::CAM_F,
                              I::SYNC_PRV_Selected, I::CAM_B, I::PGM_SPD_Selected,  I::CAM_G,
                              I::SW_TO_IN_Selected, I::CAM_C, I::SORT_TC_Selected,  I::CAM_H,
                              I::PREF_Selected,     I::CAM_D, I::POSTROLL_Selected, I::CAM_I,
                              I::SEARCH_Selected,   I::CAM_E, I::OSD_Selected,      I::CAM_J};
// Compared with legacyB, GOTO_TC and LOCAL change places among the upper icons, and PLAY and E_E
// among the lower ones.
constexpr Table14 anotherB = {I::NETWORK_Selected, I::E_E,      I::RETURN_Selected,   I::PLAY,
                              I::LOCAL_Selected,   I::LAST_CUE, I::ALL_Selected,      I::PGM,
                              I::GOTO_TC_Selected, I::MRV,      I::PAGE_Selected,     I::PRV,
                              I::FAST_JOG_Selected, I::MARK};
// legacyC with its first two pairs exchanged: INSERT and BROWSE are slots 0 and 1, LOOP and
// PLAYLIST slots 4 and 5.
constexpr Table20 anotherC = {I::INSERT_Selected,   I::BROWSE, I::empty, I::empty, I::LOOP_Selected,
                              I::PLAYLIST,          I::empty,  I::empty, I::GOTO_IN_Selected, I::IN,
                              I::empty,             I::empty,  I::GOTO_OUT_Selected, I::OUT, I::empty,
                              I::empty,             I::LEVER_Selected, I::TAKE, I::empty, I::empty};

// The ten icons of legacyC in the same order, but packed into slots 0 to 9.
constexpr Table20 noneSelectedC = {I::LOOP,  I::PLAYLIST, I::INSERT, I::BROWSE, I::GOTO_IN, I::IN,   I::GOTO_OUT,
                                   I::OUT,   I::LEVER,    I::TAKE,   I::empty,  I::empty,   I::empty, I::empty,
                                   I::empty, I::empty,    I::empty,  I::empty,  I::empty,   I::empty};

// Derived at compile time, so a change to legacyA carries over.
constexpr Table20 allSelectedA = AllSelected(legacyA);
// Written out because its order is not that of legacyB: the RETURN pair stands before the NETWORK
// pair.
constexpr Table14 allSelectedB = {I::RETURN_Selected,   I::E_E_Selected,      I::NETWORK_Selected, I::PLAY_Selected,
                                  I::GOTO_TC_Selected,  I::LAST_CUE_Selected, I::ALL_Selected,     I::PGM_Selected,
                                  I::LOCAL_Selected,    I::MRV_Selected,      I::PAGE_Selected,    I::PRV_Selected,
                                  I::FAST_JOG_Selected, I::MARK_Selected};
// Only the ten entries with a key are selected; the padding stays `empty`.
constexpr Table20 allSelectedC = {
    I::LOOP_Selected, I::PLAYLIST_Selected, I::INSERT_Selected, I::BROWSE_Selected, I::GOTO_IN_Selected,
    I::IN_Selected,   I::GOTO_OUT_Selected, I::OUT_Selected,    I::LEVER_Selected,  I::TAKE_Selected,
    I::empty,         I::empty,             I::empty,           I::empty,           I::empty,
    I::empty,         I::empty,             I::empty,           I::empty,           I::empty};

// Only even slots, the upper icons, hold a picture; each lower one is `empty`.
constexpr Table20 testA = {I::CAM_C,  I::empty, I::D_bottom,  I::empty, I::F_top,  I::empty, I::I_bottom,
                           I::empty,  I::W1_top, I::empty,    I::W4_bottom, I::empty, I::W6_top, I::empty,
                           I::L2_bottom, I::empty, I::L4_top, I::empty, I::CAM_A,  I::empty};
constexpr Table14 testB = {I::A_top,  I::empty, I::D_bottom, I::empty, I::F_top,  I::empty, I::I_bottom,
                           I::empty,  I::W1_top, I::empty,   I::W4_bottom, I::empty, I::W6_top, I::empty};
// Pictures end at slot 8, the upper icon of position 4.
constexpr Table20 testC = {I::A_top, I::empty, I::D_bottom, I::empty, I::F_top, I::empty, I::I_bottom,
                           I::empty, I::W1_top, I::empty,   I::empty, I::empty, I::empty, I::empty,
                           I::empty, I::empty,  I::empty,   I::empty, I::empty, I::empty};

} // namespace

IconLayout::~IconLayout() = default;

// Works on bit 0 alone, so the picture stays the same and just its selected form changes. For
// value 97 in slot 3, Top gives 96, Bottom 97, Inverted 96 and None 96.
uint16_t IconLayout::Apply(uint16_t value, int slot, Highlight highlight)
{
    const auto normal = static_cast<uint16_t>(value & ~1u);
    switch (highlight) {
    case Highlight::Default:
        return value;
    case Highlight::Inverted:
        return static_cast<uint16_t>(value ^ 1u);
    case Highlight::None:
        return normal;
    case Highlight::Top:
        return static_cast<uint16_t>(normal | (slot % 2 == 0 ? 1u : 0u));
    case Highlight::Bottom:
        return static_cast<uint16_t>(normal | (slot % 2 == 1 ? 1u : 0u));
    default:
        // Takes All and the unnamed values by their two low bits: 3 and 7 select every slot, 5 and
        // 6 select none.
        return static_cast<uint16_t>(normal | ((static_cast<int>(highlight) & 3) == 3 ? 1u : 0u));
    }
}

// Reads the table and its count separately for the module's type, so GetIcons must supply at least
// GetIconsCount entries, or the loop runs past the table.
void IconLayout::SetIcons(Module& module, Highlight highlight) const
{
    const ModuleType type = module.GetType();
    if (HasNoDisplay(type))
        return;
    const IconType* table = GetIcons(type);
    const int count = GetIconsCount(type);
    // Catches types that Pick does not know and layouts that return no table; the slots then keep
    // their icons.
    if (table == nullptr || count == 0)
        return;
    for (int slot = 0; slot < count; ++slot)
        module._oled.SetIcon(slot, Apply(static_cast<uint16_t>(table[slot]), slot, highlight));
}

// Forwards to Module, so the slot count of a type is not kept a second time here.
int IconLayout::GetIconsCount(ModuleType type)
{
    return Module::GetIconsCount(type);
}

std::string to_string(IconLayout::Highlight highlight)
{
    switch (highlight) {
    case IconLayout::Highlight::Default:
        return "Default";
    case IconLayout::Highlight::Top:
        return "Top";
    case IconLayout::Highlight::Bottom:
        return "Bottom";
    case IconLayout::Highlight::All:
        return "All";
    case IconLayout::Highlight::Inverted:
        return "Inverted";
    case IconLayout::Highlight::None:
        return "None";
    default:
        return {};
    }
}

const char* EmptyLayout::GetName() const
{
    return "Empty";
}

// Unlike the base version it looks at neither type nor highlight: all slots of the OLED object are
// overwritten, even for a module without a display.
void EmptyLayout::SetIcons(Module& module, Highlight) const
{
    for (int slot = 0; slot < Oled::Slots; ++slot)
        module._oled.SetIcon(slot, static_cast<uint16_t>(IconType::empty));
}

// The override of SetIcons needs no table; null tells other callers that there is none.
const IconType* EmptyLayout::GetIcons(ModuleType) const
{
    return nullptr;
}

const char* LegacyLayout::GetName() const
{
    return "Legacy";
}

const IconType* LegacyLayout::GetIcons(ModuleType type) const
{
    return Pick(type, legacyA, legacyB, legacyC);
}

const char* AnotherLayout::GetName() const
{
    return "Another";
}

const IconType* AnotherLayout::GetIcons(ModuleType type) const
{
    return Pick(type, anotherA, anotherB, anotherC);
}

const char* NoneSelectedLayout::GetName() const
{
    return "NoneSelected";
}

// Shares the first two tables with Legacy, as they hold no selected entries; only the third
// differs. A highlight can still select icons on top.
const IconType* NoneSelectedLayout::GetIcons(ModuleType type) const
{
    return Pick(type, legacyA, legacyB, noneSelectedC);
}

const char* AllSelectedLayout::GetName() const
{
    return "AllSelected";
}

const IconType* AllSelectedLayout::GetIcons(ModuleType type) const
{
    return Pick(type, allSelectedA, allSelectedB, allSelectedC);
}

const char* TestLayout::GetName() const
{
    return "Test";
}

const IconType* TestLayout::GetIcons(ModuleType type) const
{
    return Pick(type, testA, testB, testC);
}

const char* TestLayout2::GetName() const
{
    return "Test2";
}

// Fills the slots with consecutive even icon values from 96, whatever the type's own slot count:
// slot 5 gets 96 + 10 = 106, or 107 under Bottom. The values are even, so Default shows them all
// unselected.
void TestLayout2::SetIcons(Module& module, Highlight highlight) const
{
    if (HasNoDisplay(module.GetType()))
        return;
    for (int slot = 0; slot < Oled::Slots; ++slot)
        module._oled.SetIcon(slot, Apply(static_cast<uint16_t>(96 + 2 * slot), slot, highlight));
}

const IconType* TestLayout2::GetIcons(ModuleType) const
{
    return nullptr;
}

// The order fixes the indexes: 0 is Legacy, 1 is Another. The remaining layout classes are not
// part of the cycle.
Layouts::Layouts() : _layouts{std::make_shared<LegacyLayout>(), std::make_shared<AnotherLayout>()} {}

// False means that nothing changed, which includes choosing the current index again.
bool Layouts::SetCurrentIndex(int index)
{
    if (_layouts.empty() || index == _currentIndex || index < 0 || index >= static_cast<int>(_layouts.size()))
        return false;
    _currentIndex = index;
    return true;
}

bool Layouts::Next()
{
    if (_layouts.empty())
        return false;
    // From the initial -1 the first call gives 0, the next 1, and then 1 + 1 reaches the size of 2
    // and wraps to 0.
    _currentIndex = _currentIndex + 1 >= static_cast<int>(_layouts.size()) ? 0 : _currentIndex + 1;
    return true;
}

std::shared_ptr<IconLayout> Layouts::GetCurrent() const
{
    // The initial -1 ends here, before it could index the vector.
    if (_currentIndex < 0 || _currentIndex >= static_cast<int>(_layouts.size()))
        return nullptr;
    return _layouts[_currentIndex];
}

} // namespace Oru::DevireController::Vorduc
