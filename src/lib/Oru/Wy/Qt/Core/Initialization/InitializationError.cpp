// The displayable error of a failed start-up step, shared between the step and its observers.
#include "Oru/Wy/Qt/Core/Initialization/InitializationError.h"

#include "Oru/Wy/Core/Serialization/Json/ISerializedObject.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObjectsFactory.h"

namespace Oru::Wy::Qt::Core {

namespace {

// Carries a title, a message and a display flag from a failed step to its observers, and converts
// the two texts to and from a serialized object. An empty title counts as no title, and this one
// rule decides both the form of ToString() and whether Serialize() writes the title key.
// Deserialize() overwrites an existing object, so what the serialized form lacks keeps its earlier
// value there.
const std::string TitleKey = "title";
const std::string MessageKey = "message";

} // namespace

InitializationError::InitializationError(const std::string& title, const std::string& message)
    : _title(title), _message(message)
{
}

InitializationError::InitializationError(const std::string& message) : InitializationError(std::string(), message) {}

bool InitializationError::HasTitle() const
{
    return !_title.empty();
}

std::string InitializationError::Title() const
{
    return _title;
}

bool InitializationError::HasMessage() const
{
    return !_message.empty();
}

std::string InitializationError::Message() const
{
    return _message;
}

bool InitializationError::Display() const
{
    return _display;
}

void InitializationError::SetDisplay(bool display)
{
    _display = display;
}

std::string InitializationError::ToString() const
{
    // Title "Settings" and message "File not found" give "Settings. File not found"; with an empty
    // title the separator goes too.
    return HasTitle() ? _title + ". " + _message : _message;
}

std::shared_ptr<Wy::Core::ISerializedObject>
InitializationError::Serialize(const Wy::Core::ISerializedObjectsFactory& factory) const
{
    std::shared_ptr<Wy::Core::ISerializedObject> object = factory.CreateObject();
    if (HasTitle())
        object->SetStringProperty(TitleKey, _title);
    object->SetStringProperty(MessageKey, _message);
    return object;
}

void InitializationError::Deserialize(const std::shared_ptr<Wy::Core::ISerializedObject>& object)
{
    // Serialize() leaves out an empty title, so its absence is normal and is tested before the
    // read.
    if (object->HasProperty(TitleKey))
        _title = object->GetStringProperty(TitleKey);
    _message = object->GetStringProperty(MessageKey);
}

} // namespace Oru::Wy::Qt::Core
