// Typed property access and text form of jsoncpp-backed objects.
#include "Oru/Wy/Core/Serialization/Json/JsonObject.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Serialization/Json/JsonList.h"
#include "Oru/Wy/Core/Serialization/Json/JsonText.h"

#include <utility>

namespace Oru::Wy::Core {

namespace {

// Keeps named properties in a heap-allocated jsoncpp value. Getters look the member up, check that
// it is present and of the right type, and only then convert it; setters build a Json::Value and
// pass it to one common store step. Nested objects and lists are copied in both directions, so
// changing one that was read has no effect here until it is set again. Parsing and assignment
// change the contents behind the shared pointer, not the pointer, so holders of Value() see the
// new contents.
std::string Quoted(const std::string& name)
{
    return "Property \"" + name + "\"";
}

} // namespace

JsonObject::JsonObject() : _value(std::make_shared<Json::Value>(Json::objectValue)) {}

// Delegating first allocates _value, which FromString dereferences.
JsonObject::JsonObject(const std::string& text) : JsonObject()
{
    FromString(text);
}

// Allocates a value of its own; copying the pointer would make a change in one object show up in
// the other.
JsonObject::JsonObject(const JsonObject& other) : _value(std::make_shared<Json::Value>(*other._value)) {}

// Writes through the existing pointer, so whoever holds this object's Value() sees the assigned
// contents, and the two objects still share nothing.
JsonObject& JsonObject::operator=(const JsonObject& other)
{
    if (this != &other)
        *_value = *other._value;
    return *this;
}

JsonObject::~JsonObject() = default;

std::unique_ptr<JsonObject> JsonObject::CopyOf(const Json::Value& value)
{
    auto object = std::make_unique<JsonObject>();
    *object->_value = value;
    return object;
}

// jsoncpp compares the stored types before the values, so a 1 from SetInt32Property differs from a
// 1 from SetUInt32Property.
bool JsonObject::operator==(const ISerializedObject& other) const
{
    const auto* json = dynamic_cast<const JsonObject*>(&other);
    return json != nullptr && *_value == *json->_value;
}

bool JsonObject::operator!=(const ISerializedObject& other) const
{
    return !(*this == other);
}

// Counts members that are null: after SetNullProperty("a") on a new object this is false, although
// HasProperty("a") is false too.
bool JsonObject::IsEmpty() const
{
    return _value->size() == 0;
}

const Json::Value* JsonObject::Find(const std::string& name) const
{
    // find, unlike the index operator, never adds the member.
    const Json::Value* member = std::as_const(*_value).find(name.data(), name.data() + name.size());
    // Folding null into missing here is what makes HasProperty and the getters treat both alike.
    return member != nullptr && !member->isNull() ? member : nullptr;
}

bool JsonObject::HasProperty(const std::string& name) const
{
    return Find(name) != nullptr;
}

// A property set to null is reported as not found, not as a wrong type. The reference points into
// _value and must be used before the object changes, which is why each getter converts or copies
// at once.
const Json::Value& JsonObject::Member(const std::string& name, bool (Json::Value::*test)() const,
                                      const char* type) const
{
    const Json::Value* member = Find(name);
    if (member == nullptr)
        throw Exception::InvalidArgument(ORU_SOURCE_INFO, Quoted(name) + " not found");
    if (!(member->*test)())
        throw Exception::InvalidArgument(ORU_SOURCE_INFO, Quoted(name) + " is not of type " + type);
    return *member;
}

// Unlike JsonList::GetObject, this throws for null, because Member rejects null before the type
// test.
std::unique_ptr<ISerializedObject> JsonObject::GetObjectProperty(const std::string& name) const
{
    return CopyOf(Member(name, &Json::Value::isObject, "Object"));
}

std::string JsonObject::GetStringProperty(const std::string& name) const
{
    return Member(name, &Json::Value::isString, "String").asString();
}

int JsonObject::GetInt32Property(const std::string& name) const
{
    // The test goes by value: 2.0 passes, but 3000000000 throws here and can be read with
    // GetInt64Property or GetUInt32Property.
    return Member(name, &Json::Value::isInt, "Int32").asInt();
}

long long JsonObject::GetInt64Property(const std::string& name) const
{
    return Member(name, &Json::Value::isInt64, "Int64").asInt64();
}

unsigned int JsonObject::GetUInt32Property(const std::string& name) const
{
    return Member(name, &Json::Value::isUInt, "UInt32").asUInt();
}

unsigned long long JsonObject::GetUInt64Property(const std::string& name) const
{
    return Member(name, &Json::Value::isUInt64, "UInt64").asUInt64();
}

bool JsonObject::GetBoolProperty(const std::string& name) const
{
    return Member(name, &Json::Value::isBool, "Bool").asBool();
}

float JsonObject::GetFloatProperty(const std::string& name) const
{
    return Member(name, &Json::Value::isDouble, "Float").asFloat();
}

double JsonObject::GetDoubleProperty(const std::string& name) const
{
    // Whole numbers pass isDouble, so a property written as 3 reads as 3.0.
    return Member(name, &Json::Value::isDouble, "Double").asDouble();
}

std::unique_ptr<ISerializedList> JsonObject::GetListProperty(const std::string& name) const
{
    return JsonList::CopyOf(Member(name, &Json::Value::isArray, "List"));
}

// Adds the member or overwrites it whatever its old type; a null _value becomes an object first.
// Taking value by copy keeps it independent of the tree being changed.
void JsonObject::Set(const std::string& name, Json::Value value)
{
    (*_value)[name] = std::move(value);
}

void JsonObject::SetNullProperty(const std::string& name)
{
    Set(name, Json::Value(Json::nullValue));
}

void JsonObject::SetObjectProperty(const std::string& name, const ISerializedObject& value)
{
    const auto* json = dynamic_cast<const JsonObject*>(&value);
    PRECONDITION(json != nullptr, "the value must be a JsonObject");
    // The copy is taken before the member is made, so an object may be stored into itself.
    Set(name, *json->_value);
}

void JsonObject::SetStringProperty(const std::string& name, const std::string& value)
{
    Set(name, Json::Value(value));
}

void JsonObject::SetInt32Property(const std::string& name, int value)
{
    Set(name, Json::Value(value));
}

void JsonObject::SetInt64Property(const std::string& name, long long value)
{
    // The cast picks one constructor where Json::Int64 is long and long long would be ambiguous.
    Set(name, Json::Value(static_cast<Json::Int64>(value)));
}

void JsonObject::SetUInt32Property(const std::string& name, unsigned int value)
{
    Set(name, Json::Value(value));
}

void JsonObject::SetUInt64Property(const std::string& name, unsigned long long value)
{
    Set(name, Json::Value(static_cast<Json::UInt64>(value)));
}

void JsonObject::SetBoolProperty(const std::string& name, bool value)
{
    Set(name, Json::Value(value));
}

void JsonObject::SetFloatProperty(const std::string& name, float value)
{
    Set(name, Json::Value(static_cast<double>(value)));
}

void JsonObject::SetDoubleProperty(const std::string& name, double value)
{
    Set(name, Json::Value(value));
}

void JsonObject::SetListProperty(const std::string& name, const ISerializedList& value)
{
    const auto* json = dynamic_cast<const JsonList*>(&value);
    PRECONDITION(json != nullptr, "the value must be a JsonList");
    Set(name, json->Value());
}

std::string JsonObject::ToString() const
{
    return JsonText::Write(*_value);
}

// Replaces all properties instead of merging them; when parsing fails, the old ones stay.
void JsonObject::FromString(const std::string& text)
{
    JsonText::Read(text, *_value);
}

} // namespace Oru::Wy::Core
