// The controller interface's creation, its default functions, the packet-trace decorators and the module search.
#include "Oru/DevireController/Controller/IController.h"

#include "Oru/DevireController/Communication/PacketLoggerFlags.h"
#include "Oru/DevireController/Communication/PacketToStream.h"
#include "Oru/DevireController/Controller/Controller.h"

#include <iostream>

namespace Oru::DevireController {

using Communication::ICommunication;
using Communication::PacketLoggerFlags;

namespace {

// Takes over the caller's communication and puts the wrapper in the same pointer, so a second call
// wraps the first wrapper and both trace.
void TraceToStandardOutput(std::unique_ptr<ICommunication>& communication, uint32_t flags)
{
    communication = std::make_unique<Communication::PacketToStream>(&std::cout, std::move(communication),
                                                                    static_cast<PacketLoggerFlags>(flags));
}

} // namespace

IController::~IController() = default;

// Returns the first match in list order, sharing ownership with the caller, or an empty pointer
// when no module fits both criteria.
std::shared_ptr<Module> IController::FindModule(ModuleType type, ModulePosition position)
{
    // Only the Top and Left bits take part, so positions that differ in other bits alone count as
    // equal.
    constexpr uint8_t compared = static_cast<uint8_t>(ModulePosition::Top) | static_cast<uint8_t>(ModulePosition::Left);
    for (auto it = begin(); it != end(); ++it) {
        const std::shared_ptr<Module>& module = *it;
        if (type != ModuleType::All && module->GetType() != type)
            continue;
        // Any has to bypass the mask, or its own bits would be compared like those of a real
        // position.
        if (position != ModulePosition::Any &&
            (static_cast<uint8_t>(module->GetInformation()->GetPosition()) & compared) !=
                (static_cast<uint8_t>(position) & compared))
            continue;
        return module;
    }
    return {};
}

std::unique_ptr<IController> IController::Create(ILogger* logger, bool testDriver,
                                                 const std::shared_ptr<Communication::IWebServer>& webServer,
                                                 const Oru::Wy::Core::Version& firmware,
                                                 const Oru::Wy::Core::Version& hardware)
{
    return std::make_unique<Controller>(logger, testDriver, webServer, firmware, hardware);
}

// Refuses no module, whatever its state, unlike Controller::AcceptAuto, which turns away states 0
// and 4.
bool IController::AcceptAll(const ModuleInformation& /*information*/)
{
    return true;
}

// Leaves the pointer untouched, so the communication stays unwrapped.
void IController::NoDecoration(std::unique_ptr<ICommunication>& /*communication*/) {}

void IController::IgnoreButtonsUpdated(const Module& /*module*/) {}

void IController::LogPacketSize(std::unique_ptr<ICommunication>& communication)
{
    TraceToStandardOutput(communication, 0x923);
}

// Differs from LogPacketSize by the added bit 0x010.
void IController::LogPacketData(std::unique_ptr<ICommunication>& communication)
{
    TraceToStandardOutput(communication, 0x933);
}

// Passes the same flags as LogPacketSize, so both give the same trace.
void IController::LogPacketProtocol(std::unique_ptr<ICommunication>& communication)
{
    TraceToStandardOutput(communication, 0x923);
}

// Passes the single bit 0x800, which the other masks here contain too.
void IController::LogPacketErrors(std::unique_ptr<ICommunication>& communication)
{
    TraceToStandardOutput(communication, 0x800);
}

// Shares 0x813 with LogResultPacket; 0x004 selects this one, 0x008 the other.
void IController::LogCommandPacket(std::unique_ptr<ICommunication>& communication)
{
    TraceToStandardOutput(communication, 0x817);
}

void IController::LogResultPacket(std::unique_ptr<ICommunication>& communication)
{
    TraceToStandardOutput(communication, 0x81B);
}

// Sets 0x100 in place of both those selecting bits.
void IController::LogNotificationPacket(std::unique_ptr<ICommunication>& communication)
{
    TraceToStandardOutput(communication, 0x913);
}

} // namespace Oru::DevireController
