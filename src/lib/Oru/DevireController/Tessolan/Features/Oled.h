// The OLED feature of protocol-backed modules: writes the marked icons, full-screen image, contrast and progress bar.
#pragma once

#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Tessolan/Command/Packet.h"

#include <cstdint>

namespace Oru::DevireController::Tessolan::Features {

// Each part goes out with its own command (100 ms, one try), in the order
// clear, icons or full-screen image, contrast, progress bar. A part's mark is
// cleared when its packet starts and set again when the module did not
// acknowledge it, so the next pass repeats it; a reply that is not a valid
// acknowledgement is not repeated. Runs on the thread that writes the
// module's changes; the checks run on the thread that waits for the futures.
class Oled : public Oru::DevireController::Features::OledFeature
{
    Q_OBJECT

public:
    // The most icon slots one icons report carries.
    static constexpr std::size_t MaxSlots = 20;

    Oled(uint16_t slotCount, uint16_t progressBar);

    // Threads: main.
    void WriteModified(Communication::ICommunicationProtocol& protocol,
                       std::vector<std::future<void>>& futures) override;

    // An Oled command without icons: sub-command 0 (full screen, length 1)
    // or 7 (clear, length 2); any other is dropped, its mark cleared.
    // Threads: main.
    void Write(Communication::ICommunicationProtocol& protocol, uint8_t subCommand, uint8_t length,
               std::vector<std::future<void>>& futures);
    // Threads: main.
    void Clear(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures);
    // Threads: main.
    void WriteFullscreen(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures);
    // All slots in one report, each id plus the icons offset; more than 20
    // slots throws PreCondition before anything is sent or cleared.
    // Threads: main.
    void WriteIcons(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures);
    // Threads: main.
    void WriteContrast(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures);
    // Threads: main.
    void WriteProgressBar(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures);

private:
    // The empty icons report of this display; throws for a display it cannot carry.
    Packet NewIconsReport() const;
    // Clears the icon marks, fills `report` with the ids shown and starts it.
    void SendIcons(Packet& report, Communication::ICommunicationProtocol& protocol,
                   std::vector<std::future<void>>& futures);

    // The next icon write starts by clearing the display; set again by every
    // full-screen write. Only the write pass touches it, on the main thread.
    bool _clearFirst = true;
};

} // namespace Oru::DevireController::Tessolan::Features
