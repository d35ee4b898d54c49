// The factory of jsoncpp-backed objects and lists.
#pragma once

#include "Oru/Wy/Core/Serialization/Json/ISerializedObjectsFactory.h"

namespace Oru::Wy::Core {

// Implements the factory interface with jsoncpp-backed types; each call makes a new object or
// list, and the class adds no fields, so calls share no state through it.
class JsonObjectsFactory : public ISerializedObjectsFactory
{
public:
    SerializedPtr<ISerializedObject> CreateObject() const override;
    SerializedPtr<ISerializedObject> CreateObject(const std::string& text) const override;
    SerializedPtr<ISerializedList> CreateList() const override;
    SerializedPtr<ISerializedList> CreateList(const std::string& text) const override;
};

} // namespace Oru::Wy::Core
