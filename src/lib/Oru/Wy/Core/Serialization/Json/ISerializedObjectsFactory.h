// The factory of serialised objects and lists, empty or read from text.
#pragma once

#include "Oru/Wy/Core/Serialization/Json/ISerializedList.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObject.h"

#include <memory>
#include <string>

namespace Oru::Wy::Core {

// The results belong to the caller. A build that wants them uniquely owned defines
// ORU_SERIALIZED_UNIQUE_OWNERSHIP for the library and all of its users alike.
#ifdef ORU_SERIALIZED_UNIQUE_OWNERSHIP
template <typename T>
using SerializedPtr = std::unique_ptr<T>;
#else
template <typename T>
using SerializedPtr = std::shared_ptr<T>;
#endif

class ISerializedObjectsFactory
{
public:
    virtual ~ISerializedObjectsFactory() = default;

    virtual SerializedPtr<ISerializedObject> CreateObject() const = 0;
    // Throws Exception::PostCondition when text cannot be read.
    virtual SerializedPtr<ISerializedObject> CreateObject(const std::string& text) const = 0;
    virtual SerializedPtr<ISerializedList> CreateList() const = 0;
    // Throws Exception::PostCondition when text cannot be read.
    virtual SerializedPtr<ISerializedList> CreateList(const std::string& text) const = 0;
};

} // namespace Oru::Wy::Core
