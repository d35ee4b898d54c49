// Typed element access and text form of jsoncpp-backed lists.
#include "Oru/Wy/Core/Serialization/Json/JsonList.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObject.h"
#include "Oru/Wy/Core/Serialization/Json/JsonText.h"

namespace Oru::Wy::Core {

namespace {

// Keeps the elements in one jsoncpp array, turning C++ values into Json::Value on append and
// testing an element's type before converting it back. Scalar and list getters share one checked
// lookup; the object getter has its own test because it also accepts null. Objects and lists are
// copied on the way in and on the way out, so later changes to them do not reach this list. Text
// goes through JsonText, which replaces the whole value.
bool IsObjectOrNull(const Json::Value& value)
{
    return value.isObject() || value.isNull();
}

} // namespace

JsonList::JsonList() : _value(Json::arrayValue) {}

JsonList::JsonList(const std::string& text) : _value(Json::nullValue)
{
    FromString(text);
}

std::unique_ptr<JsonList> JsonList::CopyOf(const Json::Value& value)
{
    auto list = std::make_unique<JsonList>();
    list->_value = value;
    return list;
}

void JsonList::AppendObject(const ISerializedObject& value)
{
    const auto* json = dynamic_cast<const JsonObject*>(&value);
    // dynamic_cast gives null for any other implementation, so this check must come before the
    // dereference below.
    PRECONDITION(json != nullptr, "the value must be a JsonObject");
    _value.append(Json::Value(*json->Value()));
}

void JsonList::AppendString(const std::string& value)
{
    _value.append(Json::Value(value));
}

void JsonList::AppendInt32(int value)
{
    _value.append(Json::Value(value));
}

void JsonList::AppendInt64(long long value)
{
    // Json::Int64 may be a different type of the same width, such as long; a plain long long would
    // then match several constructors equally well.
    _value.append(Json::Value(static_cast<Json::Int64>(value)));
}

void JsonList::AppendUInt32(unsigned int value)
{
    _value.append(Json::Value(value));
}

void JsonList::AppendUInt64(unsigned long long value)
{
    _value.append(Json::Value(static_cast<Json::UInt64>(value)));
}

void JsonList::AppendBool(bool value)
{
    _value.append(Json::Value(value));
}

void JsonList::AppendFloat(float value)
{
    // Widening is exact, so GetFloat returns the same float, but the text shows the double: 0.1f
    // is written as about 0.10000000149.
    _value.append(Json::Value(static_cast<double>(value)));
}

void JsonList::AppendDouble(double value)
{
    _value.append(Json::Value(value));
}

void JsonList::AppendList(const ISerializedList& value)
{
    const auto* json = dynamic_cast<const JsonList*>(&value);
    PRECONDITION(json != nullptr, "the value must be a JsonList");
    // The copy is taken before the array grows, so a list may be appended to itself.
    _value.append(Json::Value(json->_value));
}

// Index 5 of a three-element list reads as null, which fails the tests the getters pass, so it
// throws the same error as a wrong type. The result refers into _value, so callers convert or copy
// it at once.
const Json::Value& JsonList::Element(int index, bool (Json::Value::*test)() const, const char* type) const
{
    // A negative index becomes a huge array index and so reads as null like any other
    // index out of range.
    const Json::Value& element = _value[static_cast<Json::ArrayIndex>(index)];
    if (!(element.*test)())
        throw Exception::InvalidArgument(ORU_SOURCE_INFO, "Value at index " + std::to_string(index) +
                                                              " is not of type " + type + ".");
    return element;
}

// An index out of range reads as null and passes, giving an empty object that holds null, where
// the other getters throw.
std::unique_ptr<ISerializedObject> JsonList::GetObject(int index) const
{
    const Json::Value& element = _value[static_cast<Json::ArrayIndex>(index)];
    if (!IsObjectOrNull(element))
        throw Exception::InvalidArgument(ORU_SOURCE_INFO,
                                         "Value at index " + std::to_string(index) + " is not of type Object.");
    return JsonObject::CopyOf(element);
}

std::string JsonList::GetString(int index) const
{
    return Element(index, &Json::Value::isString, "String").asString();
}

int JsonList::GetInt32(int index) const
{
    // isInt judges the value, not how it was stored: 2.0 passes, while 2.5 and 3000000000 throw.
    return Element(index, &Json::Value::isInt, "Int32").asInt();
}

long long JsonList::GetInt64(int index) const
{
    return Element(index, &Json::Value::isInt64, "Int64").asInt64();
}

unsigned int JsonList::GetUInt32(int index) const
{
    return Element(index, &Json::Value::isUInt, "UInt32").asUInt();
}

unsigned long long JsonList::GetUInt64(int index) const
{
    return Element(index, &Json::Value::isUInt64, "UInt64").asUInt64();
}

bool JsonList::GetBool(int index) const
{
    return Element(index, &Json::Value::isBool, "Bool").asBool();
}

float JsonList::GetFloat(int index) const
{
    return Element(index, &Json::Value::isDouble, "Float").asFloat();
}

double JsonList::GetDouble(int index) const
{
    // isDouble accepts whole numbers too, so a 3 from AppendInt32 reads as 3.0.
    return Element(index, &Json::Value::isDouble, "Double").asDouble();
}

std::unique_ptr<ISerializedList> JsonList::GetList(int index) const
{
    return CopyOf(Element(index, &Json::Value::isArray, "List"));
}

int JsonList::Count() const
{
    return static_cast<int>(_value.size());
}

std::string JsonList::ToString() const
{
    return JsonText::Write(_value);
}

void JsonList::FromString(const std::string& text)
{
    JsonText::Read(text, _value);
}

} // namespace Oru::Wy::Core
