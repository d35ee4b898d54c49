// The request information and the body of the request a connection is serving.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"

#include <cstddef>
#include <string>

namespace Oru::DevireController::Communication {

// Larger announced bodies are refused before anything is read.
constexpr long long MaxBodyLength = 1024 * 1024;

// PreCondition "PreCondition info" when civetweb has none.
const RequestInfo& GetInfo(const IConnection& connection);

// The query string unchanged (not URL-decoded); empty when there is none.
// GetInfo's PreCondition when civetweb has no request information.
std::string GetQuery(const IConnection& connection);
// The query string URL-decoded by DecodeUrl ('+' stays '+'); empty when there is none.
std::string GetDecodedQuery(const IConnection& connection);

// Empty when the request announces no length. A length above MaxBodyLength is
// refused with PreCondition; otherwise the result holds the bytes that arrived,
// at most the announced length.
std::string GetBody(IConnection& connection);

} // namespace Oru::DevireController::Communication
