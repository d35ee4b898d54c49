// The keys window's text view model.
#include "MessageViewModel.h"

namespace Oru::DevireController::Sample {

MessageViewModel::MessageViewModel(const QString& text, QObject* parent) : QObject(parent), _text(text)
{
}

void MessageViewModel::SetText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    emit textChanged();
}

} // namespace Oru::DevireController::Sample
