// The USB module tool's process-wide switches, reset after every test of the binaries that link it.
#include "support/ProcessState.h"

#include "vorduc/Trace.h"

namespace {

void ResetVorducState()
{
    verbose = false;
    debug = false;
}

const Oru::Testing::ProcessStateReset reset(ResetVorducState);

} // namespace
