// The viewer's console output: UTF-8 text of Qt strings, and whole lines from any thread.
#include "Dravel/Console.h"

#include <iostream>
#include <mutex>

std::ostream& operator<<(std::ostream& stream, const QString& text)
{
    return stream << text.toUtf8().constData();
}

namespace Oru::Viewer {

namespace {

// Guards standard output: one text at a time, from the main thread or the
// QML engine's loader and network threads.
std::mutex& OutputMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void WriteOutput(const std::string& text)
{
    const std::lock_guard<std::mutex> lock(OutputMutex());
    std::cout << text << std::flush;
}

} // namespace Oru::Viewer
