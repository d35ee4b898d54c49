// Request information and body reading over civetweb.
#include "Oru/DevireController/Web/Request.h"

#include "Oru/DevireController/Web/DecodeUrl.h"
#include "Oru/Wy/Core/Exception.h"

#include <civetweb.h>

namespace Oru::DevireController::Communication {

// Reads the query and body of a request through civetweb, with the information pointer checked
// here for the other functions. GetBody consumes the body from the connection, so it can be read
// once per request.
const RequestInfo& GetInfo(const IConnection& connection)
{
    const RequestInfo* info = mg_get_request_info(&connection);
    PRECONDITION(info);
    return *info;
}

std::string GetQuery(const IConnection& connection)
{
    const RequestInfo& info = GetInfo(connection);
    return info.query_string == nullptr ? std::string() : std::string(info.query_string);
}

std::string GetDecodedQuery(const IConnection& connection)
{
    const std::string raw = GetQuery(connection);
    // DecodeUrl refuses an empty text, so an empty query must not reach it.
    return raw.empty() ? raw : DecodeUrl(raw);
}

std::string GetBody(IConnection& connection)
{
    const RequestInfo& info = GetInfo(connection);
    const long long length = info.content_length;
    if (length == -1)
        return {};
    // Checked before the allocation below, whose size the client chooses.
    PRECONDITION(length <= MaxBodyLength, "request body too large");

    std::string body(static_cast<size_t>(length < 0 ? 0 : length), '\0');
    size_t filled = 0;
    while (filled < body.size()) {
        // mg_read may deliver less than asked, hence the loop; 0 or a negative result ends it and
        // keeps what has arrived.
        const int read = mg_read(&connection, body.data() + filled, body.size() - filled);
        if (read <= 0)
            break;
        filled += static_cast<size_t>(read);
    }
    // A client that sends less than it announced gets no zero bytes added.
    body.resize(filled);
    return body;
}

} // namespace Oru::DevireController::Communication
