// Builds the answers of route handlers and checks the bodies that must be HTML or JSON.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/IServerResponse.h"
#include "Oru/DevireController/Web/FileDescriptor.h"

#include <cstdint>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Oru::DevireController::Communication {

// Holds no state: any thread may use it. It must outlive the server and the
// route groups that were given it.
class ResponseFactory
{
public:
    virtual ~ResponseFactory() = default;

    using Response = std::unique_ptr<IServerResponse>;

    Response CreateWorking(IConnection& connection, const std::string& body, const std::string& contentType) const;
    Response CreateSuccess(IConnection& connection, std::string_view body, const std::string& contentType) const;
    // The text written so far: the stream's put area from its start to the current position.
    Response CreateSuccess(IConnection& connection, std::ostream& body, const std::string& contentType) const;
    Response CreateSuccess(IConnection& connection, const std::vector<char>& body,
                           const std::string& contentType) const;
    // The reason is "Bad Request" whatever the status.
    Response CreateClientFailure(IConnection& connection, const std::string& body, const std::string& contentType,
                                 int status) const;
    // The body must begin with '<' and end with '>'; answered as "text/html".
    Response CreateHtmlSuccess(IConnection& connection, const std::string& body) const;
    // The body must begin with '{' and end with '}', or with '}' and one more
    // character; answered as "application/json".
    Response CreateJsonSuccess(IConnection& connection, const std::string& body) const;
    // The data followed by "\r\n" and a zero byte; an empty content type is
    // "application/octet-stream".
    Response CreateBinarySuccess(IConnection& connection, const void* data, unsigned size,
                                 std::string contentType) const;
    // 200 with `length` bytes of the open file from `begin`, read while they
    // are sent; the binary form adds what CreateBinarySuccess adds.
    Response CreateFileSuccess(IConnection& connection, FileDescriptor file, int64_t begin, int64_t length,
                               const std::string& contentType) const;
    Response CreateBinaryFileSuccess(IConnection& connection, FileDescriptor file, int64_t begin, int64_t length,
                                     std::string contentType) const;
    Response CreateJpeg(IConnection& connection, const void* data, unsigned size) const;
    Response CreatePng(IConnection& connection, const void* data, unsigned size) const;
    Response CreateBmp(IConnection& connection, const void* data, unsigned size) const;
};

} // namespace Oru::DevireController::Communication
