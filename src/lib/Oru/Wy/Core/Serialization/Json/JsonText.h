// Reading and writing jsoncpp values as compact JSON text.
#pragma once

#include <json/json.h>

#include <string>

namespace Oru::Wy::Core::JsonText {

// Compact text (no indentation, no blanks between tokens) followed by one newline.
std::string Write(const Json::Value& value);

// Parses text with jsoncpp's default reader settings into a new value, so that a failure
// leaves value as it was. Throws Exception::PostCondition "PostCondition ok" and the
// parser's messages.
void Read(const std::string& text, Json::Value& value);

} // namespace Oru::Wy::Core::JsonText
