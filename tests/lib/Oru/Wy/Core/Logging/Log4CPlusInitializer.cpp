// The one log4cplus initializer of the test process: log4cplus shuts down its
// outputs and worker threads when it is destroyed at exit.
#include <log4cplus/initializer.h>

namespace {
const log4cplus::Initializer initializer;
} // namespace
