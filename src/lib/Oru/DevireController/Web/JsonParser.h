// Parses JSON request bodies.
#pragma once

#include <json/json.h>

#include <memory>
#include <mutex>
#include <string>

namespace Oru::DevireController {

// One parser may serve several worker threads: parses are serialised.
class JsonParser
{
public:
    JsonParser();

    // A null value for an empty text; DevireControllerException "Unable to parse
    // request to JSON ", the reader's errors, " " and the quoted text otherwise.
    Json::Value ParseRestRequest(const std::string& text);
    static std::string JsonToString(const Json::Value& value);

private:
    // Guards _reader, which holds the state of the parse under way.
    std::mutex _mutex;
    std::unique_ptr<Json::CharReader> _reader;
};

} // namespace Oru::DevireController
