// The sample framework's process-wide device lists, emptied after every test.
#include "Common/ApplicationProbe.h"

#include "support/ProcessState.h"

namespace {

const Oru::Testing::ProcessStateReset reset([] { Oru::Testing::ApplicationProbe::ClearDeviceLists(); });

} // namespace
