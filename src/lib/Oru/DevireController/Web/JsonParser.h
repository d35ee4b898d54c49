// Parses JSON request bodies.
#pragma once

#include "Oru/Wy/Core/System/Mutex.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace Oru::DevireController {

// One parser may serve several worker threads: parses are serialised.
class JsonParser
{
public:
    // The deepest nesting of arrays and objects read: the reader recurses once
    // per level, and a civetweb worker's stack holds about 100 KB.
    static constexpr int MaxNesting = 32;

    JsonParser();

    // A null value for an empty text; DevireControllerException "Unable to parse
    // request to JSON ", the reader's errors, " " and the quoted text otherwise,
    // also for a text nested deeper than MaxNesting.
    Json::Value ParseRestRequest(const std::string& text);
    static std::string JsonToString(const Json::Value& value);

private:
    // Guards the reader behind _reader, which holds the state of the parse
    // under way while several web workers parse.
    Oru::Wy::Core::Mutex _mutex;
    std::unique_ptr<Json::CharReader> _reader ORU_PT_GUARDED_BY(_mutex);
};

} // namespace Oru::DevireController
