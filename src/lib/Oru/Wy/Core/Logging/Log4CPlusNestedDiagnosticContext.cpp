// Forwards the diagnostic context operations to log4cplus's per-thread stack.
#include "Oru/Wy/Core/Logging/Log4CPlusNestedDiagnosticContext.h"

namespace oru::logging::impl_log4cplus {

Log4CPlusNestedDiagnosticContext::Log4CPlusNestedDiagnosticContext() : _ndc(log4cplus::getNDC())
{
}

Log4CPlusNestedDiagnosticContext::~Log4CPlusNestedDiagnosticContext() = default;

void Log4CPlusNestedDiagnosticContext::Push(const std::string& text)
{
    _ndc.push(text);
}

void Log4CPlusNestedDiagnosticContext::Pop()
{
    _ndc.pop_void();
}

void Log4CPlusNestedDiagnosticContext::Clear()
{
    _ndc.clear();
}

std::string Log4CPlusNestedDiagnosticContext::Peek()
{
    return _ndc.peek();
}

std::string Log4CPlusNestedDiagnosticContext::Print()
{
    return _ndc.get();
}

std::deque<std::string> Log4CPlusNestedDiagnosticContext::CloneStack()
{
    std::deque<std::string> texts;
    for (const log4cplus::DiagnosticContext& entry : _ndc.cloneStack())
        texts.push_back(entry.message);
    return texts;
}

void Log4CPlusNestedDiagnosticContext::InheritStack(std::deque<std::string>& stack)
{
    // Pushing one by one rebuilds each entry's full text on this thread.
    _ndc.clear();
    for (const std::string& text : stack)
        _ndc.push(text);
}

} // namespace oru::logging::impl_log4cplus
