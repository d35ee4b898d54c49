// OLED packs built in memory for the tools' tests, and the job list a write of them queues.
#pragma once

#include "Oru/ResourcesLibrary/SkivelPack/SkivelPack.h"

#include "support/OledPackBytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Oru::Testing {

inline Oru::ResourcesLibrary::SkivelPack MakePack(const PackLayout& layout)
{
    std::vector<uint8_t> bytes = PackBytes(layout);
    Oru::ResourcesLibrary::SkivelPack pack;
    pack.SetHeader(bytes);
    pack.SetIcons(bytes);
    pack.SetScreens(bytes);
    return pack;
}

// The header sector as the pack holds it.
inline std::vector<uint8_t> HeaderBytes(const Oru::ResourcesLibrary::SkivelPack& pack)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&pack.Header());
    return std::vector<uint8_t>(bytes, bytes + sizeof pack.Header());
}

// The jobs of a write run: the header erase, erase and write of `iconSectors`
// sectors from `firstIcons` and of `screenSectors` from 247, the header write.
inline std::vector<std::string> WriteJobs(int firstIcons, int iconSectors, int screenSectors)
{
    std::vector<std::string> jobs{"erase 1"};
    for (int i = 0; i < iconSectors; ++i) {
        jobs.push_back("erase " + std::to_string(firstIcons + i));
        jobs.push_back("write " + std::to_string(firstIcons + i));
    }
    for (int i = 0; i < screenSectors; ++i) {
        jobs.push_back("erase " + std::to_string(247 + i));
        jobs.push_back("write " + std::to_string(247 + i));
    }
    jobs.push_back("write 1");
    return jobs;
}

} // namespace Oru::Testing
