// The flash feature as programs see it: write, read, erase and CRC requests on a module's OLED flash.
#pragma once

#include "Oru/DevireController/Features/Feature.h"
#include "Oru/DevireController/Features/Jobs/JobStatus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Oru::DevireController::Features {

class IJob;

// Requests become jobs that run one at a time, in the order of submission,
// at most one packet per write pass of the module. Progress, CRC and
// completion functions run on the thread that waits for the futures of the
// module's write passes; they may submit further jobs, which start in a
// later pass, but must not wait for a later pass of the same module.
class Flash : public Feature
{
    Q_OBJECT

public:
    ~Flash() override;

    // Threads: main, web.
    void Accept(FeaturesVisitor& visitor) override;
    // Threads: main, web.
    void Accept(const ConstFeaturesVisitor& visitor) const override;

    // The jobs waiting behind the one being carried out; any thread. The base has none.
    // Threads: any.
    virtual int GetJobCount() const;
    // The function told (sector, offset) of every acknowledged packet of the
    // jobs submitted from now on; an empty one means no progress reports.
    // Threads: any.
    virtual void OnProgress(const std::function<void(uint16_t sector, uint16_t offset)>& onProgress) = 0;
    // Erases `count` sectors from `sector` on. The job is returned so that the
    // caller can connect to its signals; it does not start before a later
    // write pass, so connecting right away misses nothing.
    // Threads: any.
    virtual std::shared_ptr<IJob> Erase(uint16_t sector, uint8_t count) = 0;
    // Copies `size` bytes from `data` at once; `finished` is called once when
    // the job ends. An empty `finished` means no report.
    // Threads: any.
    virtual void Write(const void* data, int size, uint16_t sector, uint16_t offset,
                       const std::function<void(JobStatus)>& finished) = 0;
    // Appends `size` bytes read from flash to `data`, which the caller leaves
    // alone until `finished` (called once; may be empty) has run.
    // Threads: any.
    virtual void Read(const std::shared_ptr<std::vector<uint8_t>>& data, int size, uint16_t sector, uint16_t offset,
                      const std::function<void(JobStatus)>& finished) = 0;
    // `crc` receives the sector's CRC-16; a failed request calls nothing.
    // Threads: any.
    virtual void Crc(uint16_t sector, const std::function<void(uint16_t)>& crc) = 0;

signals:
    // Declared for programs that connect to it; nothing emits it.
    // Threads: main.
    void Finished();
};

} // namespace Oru::DevireController::Features
