// The nested diagnostic context over log4cplus's per-thread context stack.
#pragma once

#include "Oru/Wy/Core/Logging/LoggingInterfaces.h"

#include <log4cplus/ndc.h>

#include <deque>
#include <string>

namespace oru::logging::impl_log4cplus {

// Holds no entries: every call acts on the calling thread's own stack inside
// log4cplus, so one object serves all threads.
class Log4CPlusNestedDiagnosticContext : public INestedDiagnosticContext
{
public:
    Log4CPlusNestedDiagnosticContext();
    ~Log4CPlusNestedDiagnosticContext() override;

    // The new entry's full text is the previous top's, a blank and `text`.
    void Push(const std::string& text) override;
    // Does nothing on an empty stack.
    void Pop() override;
    void Clear() override;
    // The top entry's own text; empty on an empty stack.
    std::string Peek() override;
    // All entries joined by blanks, outermost first; empty on an empty stack.
    std::string Print() override;
    // The entries' own texts, outermost first.
    std::deque<std::string> CloneStack() override;
    // Replaces the calling thread's stack by `stack`, rebuilding the full texts.
    void InheritStack(std::deque<std::string>& stack) override;

private:
    log4cplus::NDC& _ndc;
};

} // namespace oru::logging::impl_log4cplus
