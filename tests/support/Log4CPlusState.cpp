// The one log4cplus initializer of the test process: log4cplus shuts down its
// outputs and worker threads when it is destroyed at exit. After every test
// the configuration goes back to log4cplus's start state.
#include "support/ProcessState.h"

#include <log4cplus/hierarchy.h>
#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>
#include <log4cplus/ndc.h>

namespace {

const log4cplus::Initializer initializer;

// Closes and removes every appender, puts the root at DEBUG and every other
// logger back to NOT_SET; empties the main thread's diagnostic context.
void ResetLog4cplus()
{
    log4cplus::Logger::getDefaultHierarchy().resetConfiguration();
    log4cplus::getNDC().clear();
}

const Oru::Testing::ProcessStateReset reset(ResetLog4cplus);

} // namespace
