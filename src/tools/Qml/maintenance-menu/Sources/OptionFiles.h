// The two option files that the launcher reads at its next start: the controller's and the window's.
#pragma once

#include "Sources/IApplicationOptions.h"

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <string>

namespace Oru::Maintenance::Domain {

// Main thread only.
class OptionFiles
{
public:
    static constexpr const char* DefaultFolder = "/tmp/";

    // `folder` ends with a slash; `logger` may be null.
    explicit OptionFiles(std::string folder = DefaultFolder, Oru::Wy::Core::ILogger* logger = nullptr);

    // "--scale " and the scale with six decimals (whatever the locale) on the HDMI output
    // only, then " --frameRate true" when the frame rate is shown.
    static std::string GetQmlOptions(const IApplicationOptions& options);

    // Replaces "controller.txt" and "qml.txt" in the folder, each one line without line
    // end. A file that cannot be written logs "Cannot save " and its description at Error;
    // the other file is still written. Never throws.
    void Save(const IApplicationOptions& options) const;
    // Replaces the folder's file `name` with `content`; false after a failure, logged.
    bool SaveOption(const std::string& name, const std::string& content, const std::string& description) const;

private:
    const std::string _folder;
    Oru::Wy::Core::ILogger* const _logger;
};

} // namespace Oru::Maintenance::Domain
