// Making jsoncpp-backed objects and lists.
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"

#include "Oru/Wy/Core/Serialization/Json/JsonList.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObject.h"

namespace Oru::Wy::Core {

// Makes jsoncpp-backed objects and lists and returns them behind their interfaces. Without text
// they start empty; with text they are parsed during construction, so a parse failure throws out
// of the call and no pointer is returned.
SerializedPtr<ISerializedObject> JsonObjectsFactory::CreateObject() const
{
    return SerializedPtr<ISerializedObject>(new JsonObject());
}

SerializedPtr<ISerializedObject> JsonObjectsFactory::CreateObject(const std::string& text) const
{
    return SerializedPtr<ISerializedObject>(new JsonObject(text));
}

SerializedPtr<ISerializedList> JsonObjectsFactory::CreateList() const
{
    return SerializedPtr<ISerializedList>(new JsonList());
}

SerializedPtr<ISerializedList> JsonObjectsFactory::CreateList(const std::string& text) const
{
    return SerializedPtr<ISerializedList>(new JsonList(text));
}

} // namespace Oru::Wy::Core
