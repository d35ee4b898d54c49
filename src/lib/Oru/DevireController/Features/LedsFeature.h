// The plain LED feature: colours and alternate colours with a change mark, for modules without the protocol.
#pragma once

#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <atomic>
#include <vector>

namespace Oru::DevireController::Features {

// Its write sends nothing: it reports a button change and clears the mark
// when the write pass waits for it. The module protocol's LED groups hold one
// each and write it themselves through the mark accessors.
//
// Set runs on program and web-service threads, the write and the blink switch
// on the thread that writes the module's changes: the marks are atomics and
// the colours are read and written under a lock.
class LedsFeature : public ILedsFeature
{
    Q_OBJECT

public:
    // `count` LEDs in use out of `arraySize` entries, all 000000, the change
    // mark set. A count above the array size throws PreCondition.
    LedsFeature(const SystemPalette& palette, int count, int arraySize);

    // Threads: any.
    int GetCount() const override { return _count; }
    // The change mark only; a pending blink switch is not part of it.
    // Threads: any.
    bool IsDirty() const override { return _dirty.load(); }
    // 000000 for an index outside the array.
    // Threads: any.
    ColorRgb GetColor(int led) const override;
    // Threads: any.
    ColorRgb GetAlternateColor(int led) const override;
    // Ignores an index outside 0 to GetCount() - 1; marks only a change.
    // Threads: main, web.
    void Set(int led, ColorRgb color, ColorRgb alternateColor) override;
    // When the selection changes, notes whether switching shows anything new.
    // Threads: main.
    void ShowAlternateColors(bool show) override;
    // Reports a button change at once and appends one deferred future that
    // clears the change mark; on every call, whether marked or not.
    // Threads: main.
    void WriteModified(Communication::ICommunicationProtocol& protocol,
                       std::vector<std::future<void>>& futures) override;

    // Threads: any.
    int GetArraySize() const { return _arraySize; }
    // Every entry of the array, LED 0 first.
    // Threads: any.
    std::vector<ColorRgb> GetColors() const;
    // Threads: any.
    std::vector<ColorRgb> GetAlternateColors() const;
    // Threads: main.
    void SetDirty(bool dirty) { _dirty.store(dirty); }
    // Whether the last switch of the shown colour set changed something shown.
    // Threads: any.
    bool IsAlternateVisible() const { return _alternateVisible.load(); }
    // Threads: main.
    void SetAlternateVisible(bool visible) { _alternateVisible.store(visible); }
    // Threads: any.
    bool IsShowingAlternate() const { return _showingAlternate.load(); }

private:
    const int _count;
    const int _arraySize;
    // Guards _colors and _alternateColors, which the main and web threads set
    // while the write pass reads them.
    mutable Oru::Wy::Core::Mutex _mutex;
    std::vector<ColorRgb> _colors ORU_GUARDED_BY(_mutex);
    std::vector<ColorRgb> _alternateColors ORU_GUARDED_BY(_mutex);
    // Atomic: Set marks it on the main and web threads, the write pass clears it.
    std::atomic<bool> _dirty{true};
    // Atomic, with _showingAlternate: the blink switch and the write pass use
    // them on the main thread, and their getters may serve web threads.
    std::atomic<bool> _alternateVisible{false};
    std::atomic<bool> _showingAlternate{false};
};

} // namespace Oru::DevireController::Features
