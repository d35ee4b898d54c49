// An "Audio" tile whose click does nothing.
#include "Sources/ViewModels/AudioToolViewModel.h"

#include "Oru/Icons/Qt/FontAwesome.h"

AudioToolViewModel::AudioToolViewModel(QQmlContext* context, bool enabled, QObject* parent)
    : ToolViewModel(QStringLiteral("Audio"), QString(), Oru::Icons::Qt::FontAwesome::FileAudioO, enabled, parent),
      _context(context)
{
}
