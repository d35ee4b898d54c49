// Checks of JSON texts a server writes: valid UTF-8, and a strict reading.
#pragma once

#include <json/json.h>
#include <utf8.h>

#include <memory>
#include <string>

namespace Oru::Testing {

inline bool IsValidUtf8(const std::string& text)
{
    return utf8::is_valid(text.begin(), text.end());
}

// Whether `text` is one JSON document by the strict rules (no comments, no trailing text).
inline bool IsStrictJson(const std::string& text, std::string* errors = nullptr)
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string ignored;
    return reader->parse(text.data(), text.data() + text.size(), &value, errors == nullptr ? &ignored : errors);
}

} // namespace Oru::Testing
