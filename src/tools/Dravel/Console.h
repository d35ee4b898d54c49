// The viewer's console output: UTF-8 text of Qt strings, and whole lines from any thread.
#pragma once

#include <QString>

#include <ostream>
#include <string>

std::ostream& operator<<(std::ostream& stream, const QString& text);

namespace Oru::Viewer {

// Writes `text` to standard output and flushes it, under one lock: the QML
// engine's threads and the main thread write here, each text whole.
void WriteOutput(const std::string& text);

} // namespace Oru::Viewer
