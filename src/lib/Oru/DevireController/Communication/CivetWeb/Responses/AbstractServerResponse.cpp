// Writes a response onto a civetweb connection.
#include "Oru/DevireController/Communication/CivetWeb/Responses/AbstractServerResponse.h"

#include <civetweb.h>

#include <algorithm>
#include <climits>

namespace Oru::DevireController::Communication {

AbstractServerResponse::AbstractServerResponse(IConnection& connection, int status, std::string reason,
                                               std::string body, std::string contentType, bool close)
    : _connection(&connection), _status(status), _reason(std::move(reason)), _body(std::move(body)),
      _contentType(std::move(contentType)), _close(close)
{
}

int AbstractServerResponse::Send()
{
    mg_printf(_connection, "HTTP/1.1 %d %s\r\n", _status, _reason.c_str());
    mg_printf(_connection, "Content-Type: %s\r\n", _contentType.c_str());
    if (_close)
        mg_printf(_connection, "Connection: close\r\n");
    mg_printf(_connection, "Content-Length: %llu\r\n\r\n", static_cast<unsigned long long>(_body.size()));

    // A write that makes no progress or fails ends the body early; the count says how far it got.
    size_t written = 0;
    while (written < _body.size()) {
        const int result = mg_write(_connection, _body.data() + written, _body.size() - written);
        if (result <= 0)
            break;
        written += static_cast<size_t>(result);
    }
    return static_cast<int>(std::min<size_t>(written, INT_MAX));
}

} // namespace Oru::DevireController::Communication
