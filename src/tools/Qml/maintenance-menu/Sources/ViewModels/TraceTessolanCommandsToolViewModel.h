// The "Trace Tessolan" tile: switches the controller's Tessolan protocol trace on and off.
#pragma once

#include "Sources/ViewModels/IApplicationOptionsViewModel.h"
#include "Sources/ViewModels/ToggleOptionViewModel.h"

class TraceTessolanCommandsToolViewModel
    : public ToggleOptionViewModel<Oru::Icons::Qt::FontAwesome::ToggleOn, Oru::Icons::Qt::FontAwesome::ToggleOff>
{
public:
    // Shows the option's state; `options` is not owned and must outlive the tile.
    TraceTessolanCommandsToolViewModel(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                                       bool enabled, QObject* parent);

    // Turns the option over through the view model, which signals the change.
    void execute() override;

private:
    Oru::Maintenance::Presentation::IApplicationOptionsViewModel& _options;
};
