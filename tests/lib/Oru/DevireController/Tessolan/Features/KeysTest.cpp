// Key states from status notifications: which byte reaches which key per module type, and the type checks.
#include "Oru/DevireController/Tessolan/Features/F4KeysFeatureTessolan.h"
#include "Oru/DevireController/Tessolan/Features/Keys.h"
#include "Oru/DevireController/Tessolan/ModuleStateTessolan.h"

#include "support/RecordingModule.h"
#include "support/ScriptedCommunication.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::KeyEventArgs;
using Oru::DevireController::Features::KeyState;
using Oru::DevireController::Tessolan::ModuleStateTessolan;
using Oru::DevireController::Tessolan::Features::F4KeysFeatureTessolan;
using Oru::DevireController::Tessolan::Features::Keys;
using Oru::Testing::RecordingModule;
using Oru::Testing::ScriptedCommunication;

namespace {

// A notification of `type` whose bytes from 4 on are `keyBytes`.
ModuleStateTessolan StateOf(ModuleType type, const std::vector<uint8_t>& keyBytes)
{
    // The state starts zeroed and the read is only an EXPECT, because gtest's ASSERT macros cannot
    // be used in a function that returns a value. A refused report therefore marks the test failed
    // but still hands back a state.
    ModuleStateTessolan state{};
    const auto report = ScriptedCommunication::Notification(static_cast<uint8_t>(type), 1, keyBytes);
    EXPECT_TRUE(ModuleStateTessolan::TryRead(report.data(), report.size(), state));
    return state;
}

// The key bytes with only notification byte `byte` set to `value`.
std::vector<uint8_t> OnlyByte(int byte, uint8_t value)
{
    // Index 0 of the 32 key bytes is notification byte 4, so `byte` must lie between 4 and 35.
    // Byte 12, for example, lands at index 8; a value outside that range would index past the
    // vector.
    std::vector<uint8_t> keys(32, 0);
    keys[static_cast<std::size_t>(byte - 4)] = value;
    return keys;
}

// Type F needs its own class, since plain Keys throws when a type F object is given values. The
// result is still handled as Keys so that one loop can cover every module type.
std::unique_ptr<Keys> MakeKeys(ModuleType type)
{
    if (type == ModuleType::F_4Buttons)
        return std::make_unique<F4KeysFeatureTessolan>();
    return std::make_unique<Keys>(type);
}

// Calls SetValues through the derived type when the object is the F layout, so the choice of
// layout does not depend on how the call would resolve through a Keys reference.
void Apply(Keys& keys, Module& module, const ModuleStateTessolan& state)
{
    if (auto* f = dynamic_cast<F4KeysFeatureTessolan*>(&keys))
        f->SetValues(module, state);
    else
        keys.SetValues(module, state);
}

class KeysTest : public ::testing::Test
{
protected:
    std::shared_ptr<RecordingModule> ModuleOf(ModuleType type)
    {
        return RecordingModule::Create(type, onButtonsUpdated);
    }

    // An empty callback, as these tests look at key signals and states only. As a fixture member
    // it outlives the modules that the test bodies hold as locals.
    ButtonsUpdatedCallback onButtonsUpdated = [](const Module&) {};
};

} // namespace

// The counts match the layouts of the next test: 15 is 5 keys from byte 4 on plus 10 from byte 12
// on, and 12 is 5 plus 7.
TEST_F(KeysTest, KeyCountFollowsTheTypeAndEveryKeyStartsUnknown)
{
    const std::pair<ModuleType, int> cases[] = {
        {ModuleType::A_10Buttons, 15}, {ModuleType::G_10ButtonsV2, 15}, {ModuleType::B_7Buttons, 12},
        {ModuleType::C_TBar, 5},       {ModuleType::D_Jog, 0},          {ModuleType::E_10Buttons, 10},
        {ModuleType::F_4Buttons, 10},
    };
    for (const auto& [type, count] : cases) {
        const auto keys = MakeKeys(type);
        EXPECT_EQ(count, keys->GetCount()) << ModuleTypeHelper::ToString(type);
        EXPECT_EQ(type, keys->GetType());
        // One question mark stands for each key that has had no report yet. For D_Jog the count is
        // 0 and the expected text is empty.
        EXPECT_EQ(std::string(static_cast<std::size_t>(count), '?'), keys->GetStatesAsString());
    }
}

// Each notification byte from 4 to 35 alone: exactly the key of the layout table goes down, no other.
TEST_F(KeysTest, EachNotificationByteReachesTheKeyOfItsTypesLayout)
{
    // Maps a run of consecutive bytes to consecutive keys: range(12, 5, 10) gives byte 12 to key 5
    // up to byte 21 to key 14.
    const auto range = [](int firstByte, int firstKey, int count) {
        std::map<int, int> map;
        for (int i = 0; i < count; ++i)
            map[firstByte + i] = firstKey + i;
        return map;
    };
    // Takes the first map by value so it can be extended and returned. std::map::insert keeps the
    // entry already there when a byte occurs twice, so the joined ranges must not overlap; a clash
    // would silently drop the second mapping.
    const auto join = [](std::map<int, int> a, const std::map<int, int>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    // Notification byte to key.
    const std::pair<ModuleType, std::map<int, int>> cases[] = {
        {ModuleType::A_10Buttons, join(range(4, 0, 5), range(12, 5, 10))},
        {ModuleType::G_10ButtonsV2, join(range(4, 0, 5), range(12, 5, 10))},
        {ModuleType::B_7Buttons, join(range(4, 0, 5), range(12, 5, 7))},
        {ModuleType::C_TBar, range(4, 0, 5)},
        {ModuleType::D_Jog, {}},
        {ModuleType::E_10Buttons, range(12, 0, 10)},
        // Slots 5 (byte 17) and 11 (byte 23) have no key; slot 10 (byte 22) is key 5.
        {ModuleType::F_4Buttons, join(join(range(12, 0, 5), range(18, 6, 4)), {{22, 5}})},
    };
    for (const auto& [type, expected] : cases) {
        for (int byte = 4; byte <= 35; ++byte) {
            // Module and keys are new for each byte. With shared ones, a key pressed by the
            // previous byte would still carry a state and spoil both the signal list and the state
            // text.
            const auto module = ModuleOf(type);
            const auto keys = MakeKeys(type);
            std::vector<int> pressed;
            QObject::connect(keys.get(), &Features::KeysFeature::pressed,
                             [&](const KeyEventArgs& args) { pressed.push_back(args.key); });
            Apply(*keys, *module, StateOf(type, OnlyByte(byte, 2)));

            const auto found = expected.find(byte);
            // A byte without an entry must press nothing. That covers the gaps between the ranges,
            // the bytes after the last key and, for D_Jog, all 32 bytes.
            const std::vector<int> want = found == expected.end() ? std::vector<int>{} : std::vector<int>{found->second};
            EXPECT_EQ(want, pressed) << ModuleTypeHelper::ToString(type) << " byte " << byte;
            // Keys whose byte is 0 are expected to stay unknown instead of turning to released, so
            // only the reached key may differ from the question marks.
            std::string states(static_cast<std::size_t>(keys->GetCount()), '?');
            if (found != expected.end())
                states[static_cast<std::size_t>(found->second)] = 'P';
            EXPECT_EQ(states, keys->GetStatesAsString()) << ModuleTypeHelper::ToString(type) << " byte " << byte;
        }
    }
}

// The first report of a key that is up changes its state without a signal; a press raises one.
TEST_F(KeysTest, TypeAPressesMastersAndReleasesIconKeysSilently)
{
    const auto module = ModuleOf(ModuleType::A_10Buttons);
    Keys keys(ModuleType::A_10Buttons);
    std::vector<int> pressed;
    int released = 0;
    QObject::connect(&keys, &Features::KeysFeature::pressed, [&](const KeyEventArgs& args) {
        // The check sits inside the slot because it is about the state carried by the signal, not
        // the state left after the whole notification was applied.
        EXPECT_EQ(KeyState::JustPressed, args.state);
        pressed.push_back(args.key);
    });
    QObject::connect(&keys, &Features::KeysFeature::released, [&](const KeyEventArgs&) { ++released; });
    std::vector<uint8_t> bytes(32, 0);
    for (int byte = 4; byte <= 8; ++byte)
        bytes[static_cast<std::size_t>(byte - 4)] = 2;
    // Bytes 12 to 21 are keys 5 to 14. Value 1 reports them as up, which moves them from unknown
    // to released without a released signal.
    for (int byte = 12; byte <= 21; ++byte)
        bytes[static_cast<std::size_t>(byte - 4)] = 1;
    // Bytes the layout does not read: a wrong offset would press keys.
    bytes[9 - 4] = bytes[11 - 4] = bytes[22 - 4] = 2;

    keys.SetValues(*module, StateOf(ModuleType::A_10Buttons, bytes));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), pressed);
    EXPECT_EQ(0, released);
    // Five pressed keys followed by ten blanks, one for each released key, make up the 15 keys of
    // type A.
    EXPECT_EQ("PPPPP          ", keys.GetStatesAsString());
}

// Press, hold and release of one key reach the key-state machine in order.
TEST_F(KeysTest, SuccessiveNotificationsDriveTheKeyStateMachine)
{
    const auto module = ModuleOf(ModuleType::F_4Buttons);
    F4KeysFeatureTessolan keys;
    std::vector<std::string> events;
    // Both signals append to the same list, so the comparison below checks their order as well as
    // their number.
    QObject::connect(&keys, &Features::KeysFeature::pressed,
                     [&](const KeyEventArgs& args) { events.push_back("pressed " + std::to_string(args.key)); });
    QObject::connect(&keys, &Features::KeysFeature::released,
                     [&](const KeyEventArgs& args) { events.push_back("released " + std::to_string(args.key)); });
    // Byte 19 is key 7 in the F layout, as the second range starts with byte 18 at key 6. The six
    // reports must give just one press and one release: the first report of 1 and the repeated 3
    // add no signal.
    for (const uint8_t state : {1, 2, 3, 3, 4, 1})
        keys.SetValues(*module, StateOf(ModuleType::F_4Buttons, OnlyByte(12 + 7, state)));
    EXPECT_EQ((std::vector<std::string>{"pressed 7", "released 7"}), events);
    EXPECT_EQ(KeyState::Released, keys.GetStates()[7]);
}

// The two layouts refuse each other's type before any key changes.
TEST_F(KeysTest, LayoutOfTheWrongTypeIsRefused)
{
    const auto module = ModuleOf(ModuleType::F_4Buttons);
    // Every key byte is 2, the value that presses a key, so even a partly applied notification
    // would show up in the state text.
    const auto allDown = StateOf(ModuleType::F_4Buttons, std::vector<uint8_t>(32, 2));

    Keys plainOfF(ModuleType::F_4Buttons);
    // The exception is caught by hand instead of with EXPECT_THROW because its message is compared
    // too. ADD_FAILURE reports the case where SetValues returns normally.
    try {
        plainOfF.SetValues(*module, allDown);
        ADD_FAILURE() << "Keys of type F applied a notification";
    } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
        // The message repeats the source text of the checked condition, so renaming the field or
        // rewording the condition in the feature also means changing this string.
        EXPECT_STREQ("PreCondition _type != ModuleType::F_4Buttons", e.what());
    }
    EXPECT_EQ("??????????", plainOfF.GetStatesAsString());

    // The F class accepts another type at construction and takes its key count from it, hence 15
    // keys below. The refusal comes only from SetValues.
    F4KeysFeatureTessolan fOfA(ModuleType::A_10Buttons);
    try {
        fOfA.SetValues(*module, allDown);
        ADD_FAILURE() << "the F layout applied a notification of type A";
    } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition _type == ModuleType::F_4Buttons", e.what());
    }
    EXPECT_EQ(std::string(15, '?'), fOfA.GetStatesAsString());
}

TEST_F(KeysTest, ModuleFindsTheFeaturesByTheirClasses)
{
    const auto module = RecordingModule::Create(ModuleType::F_4Buttons, onButtonsUpdated, [](RecordingModule& m) {
        m.AddFeature(std::make_shared<F4KeysFeatureTessolan>());
    });
    module->AddFeatures(nullptr, nullptr);
    EXPECT_TRUE(module->Has<F4KeysFeatureTessolan>());
    // A lookup by the base class must also find the derived feature. The second half checks the
    // reverse: a plain Keys is not found as the F class.
    EXPECT_TRUE(module->Has<Keys>());
    EXPECT_EQ(ModuleType::F_4Buttons, module->Get<Keys>().GetType());

    const auto plain = RecordingModule::Create(ModuleType::C_TBar, onButtonsUpdated, [](RecordingModule& m) {
        m.AddFeature(std::make_shared<Keys>(ModuleType::C_TBar));
    });
    plain->AddFeatures(nullptr, nullptr);
    EXPECT_FALSE(plain->Has<F4KeysFeatureTessolan>());
    EXPECT_TRUE(plain->Has<Keys>());
}
