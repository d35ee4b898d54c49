// A serialised object kept as a jsoncpp value.
#pragma once

#include "Oru/Wy/Core/Serialization/Json/ISerializedObject.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace Oru::Wy::Core {

// Each object owns its value alone: copies are deep, and only Value() hands the value out.
// A value that is not an object or null (read from the text of an array, say) makes every
// property operation throw jsoncpp's Json::LogicError.
class JsonObject : public ISerializedObject
{
public:
    JsonObject();
    // Throws Exception::PostCondition when text cannot be read.
    explicit JsonObject(const std::string& text);
    JsonObject(const JsonObject& other);
    JsonObject& operator=(const JsonObject& other);
    ~JsonObject() override;

    // An object holding a copy of value.
    static std::unique_ptr<JsonObject> CopyOf(const Json::Value& value);

    std::shared_ptr<Json::Value> Value() const { return _value; }

    // Deep equality; an object of another implementation is never equal.
    bool operator==(const ISerializedObject& other) const override;
    bool operator!=(const ISerializedObject& other) const override;
    bool IsEmpty() const override;
    bool HasProperty(const std::string& name) const override;

    std::unique_ptr<ISerializedObject> GetObjectProperty(const std::string& name) const override;
    std::string GetStringProperty(const std::string& name) const override;
    int GetInt32Property(const std::string& name) const override;
    long long GetInt64Property(const std::string& name) const override;
    unsigned int GetUInt32Property(const std::string& name) const override;
    unsigned long long GetUInt64Property(const std::string& name) const override;
    bool GetBoolProperty(const std::string& name) const override;
    float GetFloatProperty(const std::string& name) const override;
    double GetDoubleProperty(const std::string& name) const override;
    std::unique_ptr<ISerializedList> GetListProperty(const std::string& name) const override;

    void SetNullProperty(const std::string& name) override;
    // value must be a JsonObject.
    void SetObjectProperty(const std::string& name, const ISerializedObject& value) override;
    void SetStringProperty(const std::string& name, const std::string& value) override;
    void SetInt32Property(const std::string& name, int value) override;
    void SetInt64Property(const std::string& name, long long value) override;
    void SetUInt32Property(const std::string& name, unsigned int value) override;
    void SetUInt64Property(const std::string& name, unsigned long long value) override;
    void SetBoolProperty(const std::string& name, bool value) override;
    void SetFloatProperty(const std::string& name, float value) override;
    void SetDoubleProperty(const std::string& name, double value) override;
    // value must be a JsonList.
    void SetListProperty(const std::string& name, const ISerializedList& value) override;

    std::string ToString() const override;
    void FromString(const std::string& text) override;

private:
    // The member of that name; null when it is missing or null.
    const Json::Value* Find(const std::string& name) const;
    // The member after the presence and type checks of every getter.
    const Json::Value& Member(const std::string& name, bool (Json::Value::*test)() const, const char* type) const;
    void Set(const std::string& name, Json::Value value);

    std::shared_ptr<Json::Value> _value;
};

} // namespace Oru::Wy::Core
