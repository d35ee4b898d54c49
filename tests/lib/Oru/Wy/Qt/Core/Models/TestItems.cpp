// View-model item classes for the model tests.
#include "TestItems.h"

namespace Oru::Testing {

TextItem::TextItem(const QString& text, bool enabled) : _text(text), _enabled(enabled) {}

QString TextItem::Text() const
{
    return _text;
}

void TextItem::SetText(const QString& text)
{
    // QString's == treats a null and an empty string as equal, so switching between them stores
    // and emits nothing.
    if (text == _text)
        return;
    // Stored before the signal, so a slot that calls Text() already reads the new value.
    _text = text;
    emit TextChanged();
}

bool TextItem::Enabled() const
{
    return _enabled;
}

void TextItem::SetEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    emit EnabledChanged();
}

UidItem::UidItem(const QString& uid, const QString& label) : _uid(uid), _label(label) {}

QString UidItem::Uid() const
{
    return _uid;
}

void UidItem::SetUid(const QString& uid)
{
    if (uid == _uid)
        return;
    _uid = uid;
    emit UidChanged();
}

QString UidItem::Label() const
{
    return _label;
}

void UidItem::SetLabel(const QString& label)
{
    if (label == _label)
        return;
    _label = label;
    emit LabelChanged();
}

// Has no equality guard: SetLeft(0) on a new item still emits. Changed also notifies for right,
// whose value stays 0.
void SharedSignalItem::SetLeft(int left)
{
    _left = left;
    emit Changed();
}

ValueCell::ValueCell(const QPoint& coordinates, int value) : TableItemViewModel(coordinates), _value(value) {}

int ValueCell::Value() const
{
    return _value;
}

void ValueCell::SetValue(int value)
{
    // A cell holding 12 stays silent on SetValue(12) and emits once on SetValue(99).
    if (value == _value)
        return;
    _value = value;
    emit ValueChanged();
}

} // namespace Oru::Testing
