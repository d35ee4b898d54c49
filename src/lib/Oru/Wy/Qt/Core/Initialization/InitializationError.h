// The displayable error of a failed start-up step, shared between the step and its observers.
#pragma once

#include <QMetaType>

#include <memory>
#include <string>

namespace Oru::Wy::Core {
class ISerializedObject;
class ISerializedObjectsFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {

class InitializationError
{
public:
    InitializationError(const std::string& title, const std::string& message);
    explicit InitializationError(const std::string& message);

    bool HasTitle() const;
    std::string Title() const;
    bool HasMessage() const;
    std::string Message() const;
    bool Display() const;
    void SetDisplay(bool display);

    // "<title>. <message>", or the message alone without a title.
    std::string ToString() const;

    // "title" only when there is one, "message" always; the display flag is not written.
    std::shared_ptr<Wy::Core::ISerializedObject> Serialize(const Wy::Core::ISerializedObjectsFactory& factory) const;
    // Keeps the title when the object has none; a missing or non-text "message" throws the
    // object's own exception, possibly after the title was replaced.
    void Deserialize(const std::shared_ptr<Wy::Core::ISerializedObject>& object);

private:
    std::string _title;
    std::string _message;
    bool _display = true;
};

} // namespace Oru::Wy::Qt::Core

Q_DECLARE_METATYPE(std::shared_ptr<Oru::Wy::Qt::Core::InitializationError>)
