// The response factory's constructors and body checks.
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"

#include "Oru/DevireController/Communication/CivetWeb/Responses/FileResponse.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ServerResponses.h"
#include "Oru/Wy/Core/Exception.h"

#include <streambuf>

namespace Oru::DevireController::Communication {

namespace {

// Reads a stream buffer's put area without copying the whole stream: the member
// pointers are formed through a derived class, which may name the protected members.
class PutArea : public std::streambuf
{
public:
    // The view borrows the buffer's memory: it holds only until the stream is written to again or
    // destroyed, so the caller must copy it first.
    static std::string_view Of(std::streambuf& buffer)
    {
        // Named through PutArea, the pointer still has the type of a std::streambuf member, so it
        // can be applied to a buffer that is not a PutArea. No cast of the object is needed.
        char* begin = (buffer.*(&PutArea::pbase))();
        char* end = (buffer.*(&PutArea::pptr))();
        // A buffer that has no put area yet, as in a string stream nothing was written to, gives
        // an empty body.
        if (begin == nullptr || end == nullptr)
            return {};
        // The write position is the end, not the longest text reached: after "hello" and a seek
        // back to 2, the view is "he".
        return std::string_view(begin, static_cast<size_t>(end - begin));
    }
};

} // namespace

ResponseFactory::Response ResponseFactory::CreateWorking(IConnection& connection, const std::string& body,
                                                         const std::string& contentType) const
{
    return std::make_unique<WorkingResponse>(body, connection, contentType);
}

ResponseFactory::Response ResponseFactory::CreateSuccess(IConnection& connection, std::string_view body,
                                                         const std::string& contentType) const
{
    // The response owns a copy, so the caller's text may go away before Send runs. The overloads
    // for streams and vectors rely on this, since they pass views of memory they don't own.
    return std::make_unique<SuccessResponse>(std::string(body), connection, contentType);
}

ResponseFactory::Response ResponseFactory::CreateSuccess(IConnection& connection, std::ostream& body,
                                                         const std::string& contentType) const
{
    std::streambuf* buffer = body.rdbuf();
    // A stream without a buffer is answered with an empty body and Content-Length 0.
    return CreateSuccess(connection, buffer == nullptr ? std::string_view() : PutArea::Of(*buffer), contentType);
}

ResponseFactory::Response ResponseFactory::CreateSuccess(IConnection& connection, const std::vector<char>& body,
                                                         const std::string& contentType) const
{
    return CreateSuccess(connection, std::string_view(body.data(), body.size()), contentType);
}

ResponseFactory::Response ResponseFactory::CreateClientFailure(IConnection& connection, const std::string& body,
                                                               const std::string& contentType, int status) const
{
    return std::make_unique<FailureResponse>(body, connection, contentType, status);
}

ResponseFactory::Response ResponseFactory::CreateHtmlSuccess(IConnection& connection, const std::string& body) const
{
    // Comes first because front() and back() are undefined on an empty string.
    PRECONDITION(!body.empty());
    PRECONDITION(body.front() == '<');
    // Stricter than the JSON check: a line feed after the closing tag is refused.
    PRECONDITION(body.back() == '>');
    return CreateSuccess(connection, body, "text/html");
}

ResponseFactory::Response ResponseFactory::CreateJsonSuccess(IConnection& connection, const std::string& body) const
{
    const size_t length = body.size();
    // Two characters are the shortest object, "{}", and make the index length - 2 below valid.
    PRECONDITION(length >= 2, "body cannot be empty");
    // Only an object passes; a top-level array such as "[1]" is refused.
    PRECONDITION(body.front() == '{');
    // JSON writers end their text with a line feed after the closing brace.
    PRECONDITION(body[length - 1] == '}' || body[length - 2] == '}');
    // A final line feed is sent too: "{}" with one after it has Content-Length 3.
    return CreateSuccess(connection, body, "application/json");
}

ResponseFactory::Response ResponseFactory::CreateBinarySuccess(IConnection& connection, const void* data,
                                                               unsigned size, std::string contentType) const
{
    if (contentType.empty())
        contentType = "application/octet-stream";
    std::string body;
    // Room for the three trailing bytes: 5 data bytes make a body of 8.
    body.reserve(size + 3u);
    // With size 0 the data pointer is not touched, so it may be null.
    if (size > 0)
        body.append(static_cast<const char*>(data), size);
    body.append("\r\n", 2);
    // Added as a character, because appending it as a C string would add nothing.
    body.push_back('\0');
    return CreateSuccess(connection, body, contentType);
}

ResponseFactory::Response ResponseFactory::CreateFileSuccess(IConnection& connection, FileDescriptor file,
                                                             int64_t begin, int64_t length,
                                                             const std::string& contentType) const
{
    // The empty suffix makes the body exactly the file range.
    return std::make_unique<FileResponse>(connection, std::move(file), begin, length, contentType, std::string());
}

ResponseFactory::Response ResponseFactory::CreateBinaryFileSuccess(IConnection& connection, FileDescriptor file,
                                                                   int64_t begin, int64_t length,
                                                                   std::string contentType) const
{
    if (contentType.empty())
        contentType = "application/octet-stream";
    // The explicit 3 keeps the zero byte; without it the string would stop there and hold only two
    // bytes. These bytes must stay the same as those CreateBinarySuccess appends, so that both
    // binary forms end alike.
    return std::make_unique<FileResponse>(connection, std::move(file), begin, length, std::move(contentType),
                                          std::string("\r\n\0", 3));
}

ResponseFactory::Response ResponseFactory::CreateJpeg(IConnection& connection, const void* data, unsigned size) const
{
    // The image formats take the binary path, so their bodies carry the trailing bytes as well: a
    // 1000-byte image is announced as 1003.
    return CreateBinarySuccess(connection, data, size, "image/jpeg");
}

ResponseFactory::Response ResponseFactory::CreatePng(IConnection& connection, const void* data, unsigned size) const
{
    return CreateBinarySuccess(connection, data, size, "image/png");
}

ResponseFactory::Response ResponseFactory::CreateBmp(IConnection& connection, const void* data, unsigned size) const
{
    return CreateBinarySuccess(connection, data, size, "image/bmp");
}

} // namespace Oru::DevireController::Communication
