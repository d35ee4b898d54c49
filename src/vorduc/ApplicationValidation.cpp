// The parameter checks: a known value written into a module and read back.
#include "vorduc/Application.h"

#include "vorduc/Module.h"
#include "vorduc/System.h"

#include <iostream>

namespace Oru::DevireController::Vorduc {

namespace {

// The line of a value read back that differs from the one written, and the
// second line when the value did not change at all.
void Compare(const char* name, unsigned before, unsigned written, unsigned read)
{
    if (read == written)
        return;
    std::cerr << name << " false : " << read << " in place of : " << written << '\n';
    if (read == before)
        std::cerr << name << " same than before set" << '\n';
}

// The display parameter's byte, or the request's result when the answer holds none.
int ReadContrast(System& system)
{
    std::vector<uint8_t> reply;
    const int result = system.SendAndRead(6, 8, reply, 0xFFFFFFFF);
    if (reply.size() > 3 && reply[2] == 1)
        return reply[3];
    return result;
}

} // namespace

void Application::DebounceValidation(Module& module)
{
    System::Debounce before{};
    module._system.ReadDebounce(before);
    System::Debounce written{80, 11, 288, 10};
    module._system.SetDebounceParam(written, true);
    System::Debounce read{};
    module._system.ReadDebounce(read);
    Compare("timeJog", before.debounceTimeJog, written.debounceTimeJog, read.debounceTimeJog);
    Compare("spanJog", before.debounceSpanJog, written.debounceSpanJog, read.debounceSpanJog);
    Compare("timeTbar", before.debounceTimeLever, written.debounceTimeLever, read.debounceTimeLever);
    Compare("spanTbar", before.debounceSpanLever, written.debounceSpanLever, read.debounceSpanLever);
    std::cerr.flush();
}

void Application::PrescaleValidation(Module& module)
{
    System::Prescale before{};
    module._system.ReadPrescale(before);
    System::Prescale written{0, 10, 254};
    module._system.SetPrescaleParam(written);
    module._system.WriteParameters();
    System::Prescale read{};
    module._system.ReadPrescale(read);
    Compare("addr40", before.addr40, written.addr40, read.addr40);
    Compare("addr41", before.addr41, written.addr41, read.addr41);
    Compare("addr42", before.addr42, written.addr42, read.addr42);
    std::cerr.flush();
}

void Application::ContrastValidation(Module& module)
{
    constexpr int Contrast = 125;
    const int before = ReadContrast(module._system);
    module._system.Send(6, 2, uint8_t{Contrast});
    const int read = ReadContrast(module._system);
    if (read != Contrast) {
        std::cerr << "contrast false : " << read << " in place of : " << Contrast << '\n';
        if (read == before)
            std::cerr << "contrast same than before set" << '\n';
    }
    std::cerr.flush();
}

} // namespace Oru::DevireController::Vorduc
