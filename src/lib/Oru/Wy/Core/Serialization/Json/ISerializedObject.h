// A serialised object: named, typed properties, read and written as text.
#pragma once

#include <memory>
#include <string>

namespace Oru::Wy::Core {

class ISerializedList;

// Getters return independent copies and setters store copies, so no two objects share state.
// A getter throws Exception::InvalidArgument when the property is missing or null, or when
// it does not hold a value of the asked type.
class ISerializedObject
{
public:
    virtual ~ISerializedObject() = default;

    virtual bool operator==(const ISerializedObject& other) const = 0;
    virtual bool operator!=(const ISerializedObject& other) const = 0;
    virtual bool IsEmpty() const = 0;
    // True when the property exists and is not null; reading never adds it.
    virtual bool HasProperty(const std::string& name) const = 0;

    virtual std::unique_ptr<ISerializedObject> GetObjectProperty(const std::string& name) const = 0;
    virtual std::string GetStringProperty(const std::string& name) const = 0;
    virtual int GetInt32Property(const std::string& name) const = 0;
    virtual long long GetInt64Property(const std::string& name) const = 0;
    virtual unsigned int GetUInt32Property(const std::string& name) const = 0;
    virtual unsigned long long GetUInt64Property(const std::string& name) const = 0;
    virtual bool GetBoolProperty(const std::string& name) const = 0;
    virtual float GetFloatProperty(const std::string& name) const = 0;
    virtual double GetDoubleProperty(const std::string& name) const = 0;
    virtual std::unique_ptr<ISerializedList> GetListProperty(const std::string& name) const = 0;

    virtual void SetNullProperty(const std::string& name) = 0;
    virtual void SetObjectProperty(const std::string& name, const ISerializedObject& value) = 0;
    virtual void SetStringProperty(const std::string& name, const std::string& value) = 0;
    virtual void SetInt32Property(const std::string& name, int value) = 0;
    virtual void SetInt64Property(const std::string& name, long long value) = 0;
    virtual void SetUInt32Property(const std::string& name, unsigned int value) = 0;
    virtual void SetUInt64Property(const std::string& name, unsigned long long value) = 0;
    virtual void SetBoolProperty(const std::string& name, bool value) = 0;
    virtual void SetFloatProperty(const std::string& name, float value) = 0;
    virtual void SetDoubleProperty(const std::string& name, double value) = 0;
    virtual void SetListProperty(const std::string& name, const ISerializedList& value) = 0;

    virtual std::string ToString() const = 0;
    // Throws Exception::PostCondition with the parser's messages when text cannot be read;
    // the object then keeps its previous content.
    virtual void FromString(const std::string& text) = 0;
};

} // namespace Oru::Wy::Core
