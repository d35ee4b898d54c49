// A serialised list kept as a jsoncpp array.
#pragma once

#include "Oru/Wy/Core/Serialization/Json/ISerializedList.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace Oru::Wy::Core {

// A value that is not an array or null (read from the text of an object, say) makes the
// element operations throw jsoncpp's Json::LogicError.
class JsonList : public ISerializedList
{
public:
    JsonList();
    // Throws Exception::PostCondition when text cannot be read.
    explicit JsonList(const std::string& text);

    // A list holding a copy of value.
    static std::unique_ptr<JsonList> CopyOf(const Json::Value& value);

    const Json::Value& Value() const { return _value; }

    // value must be a JsonObject.
    void AppendObject(const ISerializedObject& value) override;
    void AppendString(const std::string& value) override;
    void AppendInt32(int value) override;
    void AppendInt64(long long value) override;
    void AppendUInt32(unsigned int value) override;
    void AppendUInt64(unsigned long long value) override;
    void AppendBool(bool value) override;
    void AppendFloat(float value) override;
    void AppendDouble(double value) override;
    // value must be a JsonList.
    void AppendList(const ISerializedList& value) override;

    std::unique_ptr<ISerializedObject> GetObject(int index) const override;
    std::string GetString(int index) const override;
    int GetInt32(int index) const override;
    long long GetInt64(int index) const override;
    unsigned int GetUInt32(int index) const override;
    unsigned long long GetUInt64(int index) const override;
    bool GetBool(int index) const override;
    float GetFloat(int index) const override;
    double GetDouble(int index) const override;
    std::unique_ptr<ISerializedList> GetList(int index) const override;

    int Count() const override;
    std::string ToString() const override;
    void FromString(const std::string& text) override;

private:
    // The element after the type check of every getter; null when index is out of range.
    const Json::Value& Element(int index, bool (Json::Value::*test)() const, const char* type) const;

    Json::Value _value;
};

} // namespace Oru::Wy::Core
