// The debounce setting of the lever and jog modules, written with the Debounce and Parameters commands.
#pragma once

#include "Oru/DevireController/Features/HysteresisFeature.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <cstdint>

namespace Oru::DevireController::Tessolan::Features {

// The input thread disables it when the lever moves, the main loop enables
// it, sets the parameters and writes it, and the thread that waits for the
// write pass's futures clears the marks. A mark set again while its write is
// under way must survive that write's check, so every setting of a mark
// counts under a lock that the checks take too.
class Hysteresis : public Oru::DevireController::Features::HysteresisFeature
{
    Q_OBJECT

public:
    // C (lever) or D (jog); another type fails when it is written.
    explicit Hysteresis(ModuleType type);

    // Threads: any.
    ModuleType GetType() const { return _type; }

    // Threads: main, command.
    void Enable() override;
    // Threads: main.
    void SetDebounceParameters(int time, int span) override;
    // Clears enabled; nothing is marked for writing.
    // Threads: main, command.
    void Disable();

    // When the enabled state is marked: the Debounce command of the lever
    // (type C) or the dial (type D); its check clears the mark whatever the
    // result. Then, when the parameters are marked (type C only): the lever's
    // debounce time and span; acknowledged or answered without a valid
    // acknowledgement clears the mark, any other result keeps it. Each with
    // 100 ms and one try; another type throws PreCondition.
    // Threads: main.
    void WriteModified(Communication::ICommunicationProtocol& protocol,
                       std::vector<std::future<void>>& futures) override;

private:
    const ModuleType _type;
    // Guards _enableMarks and _parameterMarks, and orders the marks' setting
    // (main and command threads) against their clearing by a write's check
    // (the main thread).
    Oru::Wy::Core::Mutex _marksMutex;
    // How often each mark was set; a check clears its mark only when no
    // setting happened since its write was started.
    uint64_t _enableMarks ORU_GUARDED_BY(_marksMutex) = 0;
    uint64_t _parameterMarks ORU_GUARDED_BY(_marksMutex) = 0;
};

} // namespace Oru::DevireController::Tessolan::Features
