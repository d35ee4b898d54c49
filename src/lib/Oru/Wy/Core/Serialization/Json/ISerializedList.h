// A serialised list: typed elements, read and written as text.
#pragma once

#include <memory>
#include <string>

namespace Oru::Wy::Core {

class ISerializedObject;

// Getters return independent copies and appenders store copies. A getter throws
// Exception::InvalidArgument when the element does not hold a value of the asked type; an
// index out of range reads as null.
class ISerializedList
{
public:
    virtual ~ISerializedList() = default;

    virtual void AppendObject(const ISerializedObject& value) = 0;
    virtual void AppendString(const std::string& value) = 0;
    virtual void AppendInt32(int value) = 0;
    virtual void AppendInt64(long long value) = 0;
    virtual void AppendUInt32(unsigned int value) = 0;
    virtual void AppendUInt64(unsigned long long value) = 0;
    virtual void AppendBool(bool value) = 0;
    virtual void AppendFloat(float value) = 0;
    virtual void AppendDouble(double value) = 0;
    virtual void AppendList(const ISerializedList& value) = 0;

    // Null, and so an index out of range, reads as an empty object.
    virtual std::unique_ptr<ISerializedObject> GetObject(int index) const = 0;
    virtual std::string GetString(int index) const = 0;
    virtual int GetInt32(int index) const = 0;
    virtual long long GetInt64(int index) const = 0;
    virtual unsigned int GetUInt32(int index) const = 0;
    virtual unsigned long long GetUInt64(int index) const = 0;
    virtual bool GetBool(int index) const = 0;
    virtual float GetFloat(int index) const = 0;
    virtual double GetDouble(int index) const = 0;
    virtual std::unique_ptr<ISerializedList> GetList(int index) const = 0;

    virtual int Count() const = 0;
    virtual std::string ToString() const = 0;
    // Throws Exception::PostCondition with the parser's messages when text cannot be read;
    // the list then keeps its previous content.
    virtual void FromString(const std::string& text) = 0;
};

} // namespace Oru::Wy::Core
