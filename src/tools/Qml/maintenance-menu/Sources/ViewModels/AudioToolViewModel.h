// An "Audio" tile whose click does nothing.
#pragma once

#include "Sources/ViewModels/ToolViewModel.h"

class QQmlContext;

class AudioToolViewModel : public ToolViewModel
{
public:
    // `context` is kept, not owned and not used.
    AudioToolViewModel(QQmlContext* context, bool enabled, QObject* parent);

    void execute() override {}
    bool IsRunning() const { return false; }

private:
    QQmlContext* const _context;
};
