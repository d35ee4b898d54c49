// Reading the parts of route answers that tests compare: the content type and the message of the JSON error body.
#pragma once

#include "LoopbackHttpClient.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace Oru::Testing {

// The value of the Content-Type header; empty when there is none.
inline std::string ContentType(const HttpAnswer& answer)
{
    const std::string name = "Content-Type: ";
    for (const std::string& header : answer.headers) {
        if (header.compare(0, name.size(), name) == 0)
            return header.substr(name.size());
    }
    return {};
}

// The "message" of a JSON error body; the body itself, marked, when it is no JSON object.
inline std::string ErrorMessage(const HttpAnswer& answer)
{
    Json::Value value;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    const char* begin = answer.body.data();
    if (!reader->parse(begin, begin + answer.body.size(), &value, &errors) || !value.isObject())
        return "(no JSON error body) " + answer.body;
    return value["message"].asString();
}

} // namespace Oru::Testing
