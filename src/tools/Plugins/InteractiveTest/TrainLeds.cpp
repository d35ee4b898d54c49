// The tables of the "Train" LED layout.
#include "InteractiveTest/TrainLeds.h"

namespace Oru::DevireController::Sample {

namespace {
// Supplies the colours that LedsLayout::SetLeds writes, one table entry per LED starting at LED 0.
// The one-letter constants only abbreviate system colours.
constexpr Features::SystemColor K = Features::SystemColor::Black;
constexpr Features::SystemColor G = Features::SystemColor::Green;
constexpr Features::SystemColor R = Features::SystemColor::Red;
constexpr Features::SystemColor B = Features::SystemColor::Blue;
} // namespace

const Features::SystemColor TrainLeds::_moduleA[15] = {G, G, K, K, G, K, K, K, K, K, R, K, G, K, K};
const Features::SystemColor TrainLeds::_moduleB[12] = {G, G, K, K, K, K, K, K, K, R, R, R};
const Features::SystemColor TrainLeds::_moduleT[5] = {K, K, K, K, K};
const Features::SystemColor TrainLeds::_moduleS[10] = {K, K, B, K, K, K, K, K, K, K};

// Null makes SetLeds turn every LED black, whereas a table sets LEDs one by one. Types sharing a
// case share the table, so changing a colour for one changes it for the other.
const Features::SystemColor* TrainLeds::GetColors(ModuleType type) const
{
    switch (type) {
    case ModuleType::A_10Buttons:
    case ModuleType::G_10ButtonsV2:
        return _moduleA;
    case ModuleType::B_7Buttons:
        return _moduleB;
    case ModuleType::C_TBar:
        return _moduleT;
    case ModuleType::E_10Buttons:
    case ModuleType::F_4Buttons:
        return _moduleS;
    default:
        return nullptr;
    }
}

} // namespace Oru::DevireController::Sample
