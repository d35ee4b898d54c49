// The two option files that the launcher reads at its next start: the controller's and the window's.
#include "Sources/OptionFiles.h"

#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/ReplaceFile.h"

#include <exception>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

namespace Oru::Maintenance::Domain {

// Turns the options into two command line texts and writes each to its own file. Save takes the
// controller's text from the options and the window's from GetQmlOptions, then passes both to
// SaveOption, which turns an exception from the write into a log entry and false. Save ignores
// that result, so the second file does not depend on the first.
OptionFiles::OptionFiles(std::string folder, Oru::Wy::Core::ILogger* logger)
    : _folder(std::move(folder)), _logger(logger)
{
}

std::string OptionFiles::GetQmlOptions(const IApplicationOptions& options)
{
    std::ostringstream text;
    // The launcher parses a decimal point, whatever locale the menu runs in.
    text.imbue(std::locale::classic());
    // On the HDMI output a scale of 1.5 with the frame rate shown gives "--scale 1.500000
    // --frameRate true".
    if (options.IsHdmi())
        text << "--scale " << std::fixed << std::setprecision(6) << options.GetScale();
    if (options.IsFrameRateVisible())
        text << " --frameRate true";
    return text.str();
}

void OptionFiles::Save(const IApplicationOptions& options) const
{
    // The level is tested first because building the text starts a pidof process for each service
    // check.
    if (_logger != nullptr && _logger->GetLevel() <= oru::logging::ILogger::Trace) {
        std::ostringstream text;
        text << options;
        ORU_LOG_TRACE(_logger, text.str());
    }
    SaveOption("controller.txt", options.GetControllerOptions(), "controller options");
    SaveOption("qml.txt", GetQmlOptions(options), "qml options");
}

bool OptionFiles::SaveOption(const std::string& name, const std::string& content,
                             const std::string& description) const
{
    try {
        Oru::Wy::Qt::Core::ReplaceFile(_folder + name, content);
        return true;
    } catch (...) {
        ORU_LOG_ERROR(_logger, "Cannot save " << description);
        if (_logger != nullptr && _logger->GetLevel() <= oru::logging::ILogger::Debug)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
    }
    return false;
}

} // namespace Oru::Maintenance::Domain
