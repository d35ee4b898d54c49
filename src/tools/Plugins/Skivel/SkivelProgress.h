// The flashing program's progress reporters: one rewritten line per packet, or a percentage per sector and the progress file.
#pragma once

#include "Oru/Wy/Core/System/Mutex.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Oru::ResourcesLibrary {
class SkivelPack;
}

namespace Oru::Wy::Qt::Core {
class ITextFileFactory;
}

namespace Oru::DevireController::Tools {

// The verbose reporter of the flashing program: the flash features of every
// module worked on call OnProgress for each acknowledged packet; each newly
// started sector is shown once as a percentage on the output stream and as
// the whole content of the progress file, which the launcher shows during a
// panel update. Reports of several modules may come at the same time from
// their write passes' threads; they are handled one at a time.
class SkivelProgress
{
public:
    static constexpr const char* DefaultPath = "/tmp/progress.txt";
    // The progress file holds this text, the percentage and '%', nothing else.
    static constexpr const char* Text = "Updating Oled Icons, ";

    // `pack`, `files` and `out` must outlive the reporter; the pack's header
    // is read at each report, so it may be loaded after construction.
    SkivelProgress(const ResourcesLibrary::SkivelPack& pack, Oru::Wy::Qt::Core::ITextFileFactory& files,
                   std::ostream& out, std::string path = DefaultPath);

    // The program's options: the first sector (of a clear, or of the icons
    // when not 0), the sector count of a clear, and whether it clears.
    // Threads: any.
    void SetOptions(uint16_t sector, uint16_t count, bool clear) ORU_EXCLUDES(_mutex);

    // A write failure of the progress file throws the file's BaseException
    // after the lines of the report were written.
    // Threads: any.
    void OnProgress(uint16_t sector, uint16_t offset) ORU_EXCLUDES(_mutex);
    // Threads: any.
    int GetPercent(uint16_t sector) const ORU_EXCLUDES(_mutex);
    // The sector option when not 0, else the pack header's icons sector.
    // Threads: any.
    uint16_t IconsSector() const ORU_EXCLUDES(_mutex);

    // The monitoring reporter's line for one packet of module `id`, ended by
    // a line feed when a debugger is attached, else by a carriage return so
    // that a terminal rewrites it in place.
    static void Monitor(std::ostream& out, const std::string& id, uint16_t sector, uint16_t offset,
                        bool debugger);

private:
    int PercentLocked(uint16_t sector) const ORU_REQUIRES(_mutex);
    uint16_t IconsSectorLocked() const ORU_REQUIRES(_mutex);

    const ResourcesLibrary::SkivelPack& _pack;
    Oru::Wy::Qt::Core::ITextFileFactory& _files;
    const std::string _path;
    // Guards everything below and the writes of a report to the output and
    // the file, so that reports of several modules take their turns.
    mutable Oru::Wy::Core::Mutex _mutex;
    std::ostream& _out ORU_GUARDED_BY(_mutex);
    uint16_t _sector ORU_GUARDED_BY(_mutex) = 0;
    uint16_t _count ORU_GUARDED_BY(_mutex) = 0;
    bool _clear ORU_GUARDED_BY(_mutex) = false;
    // The program's, not a module's: every module's reports pass through it.
    uint16_t _lastSector ORU_GUARDED_BY(_mutex) = 0;
};

} // namespace Oru::DevireController::Tools
