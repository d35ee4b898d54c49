// The robot sample's controller set-up, state file and key log.
#include "Robot/Robot.h"

#include "Robot/FakeKeysFeature.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Fakes/AcknowledgingCommunication.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/KeyState.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Oru::DevireController::Sample {

using Features::KeyEventArgs;
using Features::KeysFeature;

Robot::Robot(int argc, char** argv, std::string stateFile)
    : Application(argc, argv, "Robot", false, true, ""), _stateFile(std::move(stateFile))
{
}

std::string Robot::DefaultStateFile()
{
    // HOME may be unset, and a std::string must not be built from a null pointer; the path is then
    // "/test.txt".
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/test.txt";
}

void Robot::InitializeController()
{
    _wantedType.push_back(ModuleType::A_10Buttons);
    // The fake bus's connections leave every command but the information
    // request unanswered, so a module could not start its notifications:
    // each command is acknowledged as a module would.
    _controller->ProtectedInitialize(
        *_bus, &Application::AcceptWanted, &Fakes::AcknowledgingCommunication::Wrap,
        [](const std::shared_ptr<Module>& module) {
            // The fake has to be the module's only feature, because ReadStates casts whatever
            // Get<KeysFeature> returns to FakeKeysFeature.
            if (module->HasFeatures())
                throw Oru::Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO,
                                                             "PreCondition module->GetFeatureCount() == 0");
            // Sized by the same GetKeysCount that bounds the loop in ReadStates, so the indices
            // written there fit the feature.
            module->AddFeature(std::make_shared<Fakes::FakeKeysFeature>(
                Module::GetKeysCount(module->GetType())));
        });
}

bool Robot::OnConnected(const std::shared_ptr<Module>& module)
{
    if (!module->Has<KeysFeature>())
        return false;
    KeysFeature* const keys = &module->Get<KeysFeature>();
    ORU_LOG_INFO(_logger, module->GetName() << ' ' << keys->GetCount() << " keys.");
    keys->SetNotificationPeriod(50);
    // The handlers refer to the module without owning it: the module owns the
    // feature whose signals call them, so a share would keep it alive for ever.
    Module* const raw = module.get();
    // The feature is sender and context at once, so the connection ends with it. Being direct, the
    // handler runs at once on the emitting thread and needs no event loop.
    QObject::connect(
        keys, &KeysFeature::pressed, keys, [this, raw](const KeyEventArgs& args) { Log(*raw, args, "pressed"); },
        Qt::DirectConnection);
    QObject::connect(
        keys, &KeysFeature::released, keys, [this, raw](const KeyEventArgs& args) { Log(*raw, args, "released"); },
        Qt::DirectConnection);
    return true;
}

void Robot::Idle()
{
    // Opened afresh each time, so an edit takes effect without a restart. If the file can't be
    // opened, the key states stay as they are.
    std::ifstream file(_stateFile);
    if (file) {
        bool pending = false;
        ModuleType type = ModuleType::All;
        std::string line;
        // Lines go in pairs, a module type and then its values. The first empty line ends the
        // reading, and a type with no line after it is dropped.
        while (std::getline(file, line) && !line.empty()) {
            if (!pending) {
                type = ModuleTypeHelper::Parse(line.c_str());
                // All stands for "no type here": a line that parses to it is skipped, and the next
                // line is again tried as a type.
                pending = type != ModuleType::All;
            } else {
                ReadStates(type, line);
                pending = false;
            }
        }
    }
    Pause();
}

void Robot::ReadStates(ModuleType type, const std::string& line)
{
    std::istringstream numbers(line);
    std::vector<uint8_t> values;
    unsigned long value = 0;
    // "1 0 300 x 4" gives 1, 0 and 44: 300 & 0xFF is 44, and the x ends the loop before the 4.
    while (numbers >> value)
        values.push_back(static_cast<uint8_t>(value & 0xFF));
    ReadStates(type, values);
}

void Robot::ReadStates(ModuleType type, const std::vector<uint8_t>& values)
{
    if (values.empty())
        return;
    const int count = Module::GetKeysCount(type);
    for (const std::shared_ptr<Module>& module : *_controller) {
        if (module->GetType() != type)
            continue;
        // On a jog module the values are signed steps, all applied in turn to its one dial: 1
        // stays 1, while 255 becomes -1.
        if (type == ModuleType::D_Jog) {
            auto& dial = dynamic_cast<Tessolan::Features::Dial&>(module->Get<Features::DialFeature>());
            for (const uint8_t value : values)
                dial.SetValue(static_cast<int8_t>(value), false);
            continue;
        }
        auto& keys = dynamic_cast<Fakes::FakeKeysFeature&>(module->Get<KeysFeature>());
        // The shorter of the two lengths wins. With 10 keys, 3 values set keys 0 to 2 and leave
        // the others alone; of 12 values the last 2 are ignored.
        for (int i = 0; i < count && i < static_cast<int>(values.size()); ++i)
            keys.SetValue(*module, i, values[static_cast<std::size_t>(i)]);
    }
}

void Robot::Log(const Module& module, const KeyEventArgs& args, const char* what) const
{
    // A state above 4 is logged under the name of state 0. The unsigned type makes a negative
    // state large, so it takes the same way.
    const unsigned int state = static_cast<unsigned int>(args.state);
    ORU_LOG_INFO(_logger, module.GetShortName() << ':' << what << ' ' << args.key << ' '
                                                << Features::KeyStateHelper::GetString(state > 4 ? 0 : state));
}

} // namespace Oru::DevireController::Sample
