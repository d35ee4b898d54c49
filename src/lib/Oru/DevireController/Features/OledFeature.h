// The OLED feature: icon ids per slot with alternates, full-screen image, contrast and progress bar, each with its mark.
#pragma once

#include "Oru/DevireController/Features/Feature.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Oru::DevireController::Features {

// Button b of the display owns slot 2b (its top icon) and slot 2b + 1 (its
// bottom icon). The plain feature writes nothing, so its marks stay set; the
// module protocol's Oled writes the marked parts.
//
// Programs and web services change the feature while the write pass reads it
// and the blink updater switches the shown icon set: the icon vectors are
// guarded by a lock, every other field is an atomic. Getters therefore return
// copies of the icon vectors.
class OledFeature : public Feature
{
    Q_OBJECT

public:
    // The screen value that shows the icons.
    static constexpr uint8_t NoScreen = 255;
    static constexpr uint8_t MinContrast = 0;
    static constexpr uint8_t DefaultContrast = 128;
    static constexpr uint8_t MaxContrast = 255;

    // `slotCount` icon slots, all 0 ("empty"); `progressBar` nonzero for a
    // display with a progress bar (the lever module's). Every mark is set.
    OledFeature(uint16_t slotCount, uint16_t progressBar);

    // Threads: main, web.
    void Accept(FeaturesVisitor& visitor) override;
    // Threads: main, web.
    void Accept(const ConstFeaturesVisitor& visitor) const override;

    // Threads: any.
    uint16_t GetSlotCount() const { return _slotCount; }
    // Threads: any.
    bool HasProgressBar() const { return _progressBar != 0; }

    // A slot outside the display throws std::out_of_range.
    // Threads: any.
    uint16_t GetIcon(uint16_t slot) const;
    // Threads: any.
    uint16_t GetAlternateIcon(uint16_t slot) const;
    // Threads: any.
    std::vector<uint16_t> GetIcons() const;
    // Threads: any.
    std::vector<uint16_t> GetAlternateIcons() const;
    // Ignores a slot outside the display; marks only a change.
    // Threads: main, web.
    void SetIcon(uint16_t slot, uint16_t icon, uint16_t alternateIcon);
    // Threads: main, web.
    void SetTopIcon(uint16_t button, uint16_t icon, uint16_t alternateIcon);
    // Threads: main, web.
    void SetBottomIcon(uint16_t button, uint16_t icon, uint16_t alternateIcon);
    // Threads: any.
    uint16_t GetTopIcon(uint16_t button) const;
    // Threads: any.
    uint16_t GetBottomIcon(uint16_t button) const;
    // Switches both ids of the slot between an icon and its selected form
    // (bit 0); throws std::out_of_range for a slot outside the display.
    // Threads: main, web.
    void ToggleIcon(uint16_t slot);
    // Threads: main, web.
    void ToggleTopIcon(uint16_t button);
    // Threads: main, web.
    void ToggleBottomIcon(uint16_t button);
    // Added to every id when the icons are written; the stored ids stay as set.
    // Threads: main, web.
    void SetIconsOffset(uint16_t offset) { _iconsOffset.store(offset); }
    // Threads: any.
    uint16_t GetIconsOffset() const { return _iconsOffset.load(); }

    // The icons (or the full-screen image) must be written, or the shown icon
    // set was switched and must be written.
    // Threads: any.
    bool IsDirty() const { return _dirty.load() || _alternateSwitchPending.load(); }
    // The icon mark only.
    // Threads: main, web.
    void SetDirty(bool dirty) { _dirty.store(dirty); }
    // Threads: any.
    bool IsContrastDirty() const { return _contrastDirty.load(); }
    // Threads: main.
    void SetContrastDirty(bool dirty) { _contrastDirty.store(dirty); }
    // Threads: any.
    bool IsProgressDirty() const { return _progressDirty.load(); }
    // A display without a progress bar never asks for a progress write.
    // Threads: main, web, command.
    void SetProgressDirty(bool dirty) { _progressDirty.store(HasProgressBar() && dirty); }

    // Selects the shown icon set; the switch is marked only when the two sets differ.
    // Threads: main.
    void ShowAlternateIcons(bool show);
    // Threads: any.
    bool ShowAlternateIcons() const { return _showingAlternateIcons.load(); }

    // Threads: main, web.
    void SetContrast(uint8_t contrast);
    // Threads: any.
    uint8_t GetContrast() const { return _contrast.load(); }
    // Threads: main, web.
    void SetMaxContrast() { SetContrast(MaxContrast); }
    // Threads: main, web.
    void SetDefaultContrast() { SetContrast(DefaultContrast); }
    // Threads: main, web.
    void SetMinContrast() { SetContrast(MinContrast); }

    // Shows image `screen` of the module's flash instead of the icons.
    // Threads: main, web.
    void ShowFullscreen(uint8_t screen);
    // Threads: any.
    bool IsFullscreen() const { return _screen.load() != NoScreen; }
    // Threads: any.
    uint8_t GetScreen() const { return _screen.load(); }
    // Brings the icons and the progress bar back.
    // Threads: main, web.
    void HideFullscreen();

    // Marks nothing: the caller marks the progress bar when it wants it written.
    // Threads: main, web, command.
    void SetProgress(uint8_t value) { _progress.store(value); }
    // Threads: any.
    uint8_t GetProgress() const { return _progress.load(); }

protected:
    bool IsAlternateSwitchPending() const { return _alternateSwitchPending.load(); }
    void SetAlternateSwitchPending(bool pending) { _alternateSwitchPending.store(pending); }

private:
    const uint16_t _slotCount;
    const uint16_t _progressBar;
    // Guards _icons and _alternateIcons, which the main and web threads change
    // while the write pass and the blink switch read them.
    mutable Oru::Wy::Core::Mutex _iconsMutex;
    std::vector<uint16_t> _icons ORU_GUARDED_BY(_iconsMutex);
    std::vector<uint16_t> _alternateIcons ORU_GUARDED_BY(_iconsMutex);
    // Atomic, like the values and marks down to _progressDirty: the main and
    // web threads (the command thread too for the progress) set them while the
    // write pass on the main thread reads and clears them.
    std::atomic<uint16_t> _iconsOffset{0};
    std::atomic<uint8_t> _screen{NoScreen};
    std::atomic<bool> _dirty{true};
    std::atomic<bool> _alternateSwitchPending{false};
    std::atomic<uint8_t> _contrast{DefaultContrast};
    std::atomic<bool> _contrastDirty{true};
    std::atomic<uint8_t> _progress{0};
    // Set at construction also without a progress bar, so that the first
    // write of a protocol-backed display sends one progress command.
    std::atomic<bool> _progressDirty{true};
    // Atomic: the blink switch sets it on the main thread while its getter may serve web threads.
    std::atomic<bool> _showingAlternateIcons{false};
};

} // namespace Oru::DevireController::Features
