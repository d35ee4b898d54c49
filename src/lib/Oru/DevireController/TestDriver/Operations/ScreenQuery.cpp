// The screen routes over the frame buffer and the screenshot folder.
#include "Oru/DevireController/TestDriver/Operations/ScreenQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/TestDriver/Operations/IFileQuery.h"
#include "Oru/DevireController/TestDriver/Operations/ScreenFolder.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/ResourcesLibrary/FrameBuffer/FrameBuffer.h"
#include "Oru/ResourcesLibrary/Image/FileFormat.h"
#include "Oru/ResourcesLibrary/Image/ImageFormat.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Path.h"

#include <fcntl.h>

#include <sstream>

namespace Oru::DevireController {

using Communication::IConnection;
using Oru::ResourcesLibrary::FrameBuffer;
using Oru::ResourcesLibrary::Image::FileFormatHelper;

namespace {

// Serves the panel's screen over HTTP: its properties, fresh captures, numbered captures and
// stored files. A query name is checked by ScreenName and, except for a name given to File,
// completed by FileName. Capture then writes the frame buffer through ScreenFolder, and the same
// class reads the bytes back for the answer. Content captures and answers the image, Save captures
// and answers only "OK", and File reads without capturing. Worker threads share the frame buffer,
// opened on first use, and the atomic save counter.
const char* const PropertiesUri = "/properties";
const char* const FileUri = "/file";
const char* const ContentUri = "/content";
const char* const SaveUri = "/save";

// The query of a screen route: a name inside the folder, or nothing.
std::string ScreenName(const IConnection& connection)
{
    // An empty query is valid here although CheckName refuses an empty name: the routes replace it
    // with a default.
    std::string name = Communication::GetDecodedQuery(connection);
    if (!name.empty())
        ScreenFolder::CheckName(name);
    return name;
}

// Its last '.' is not its last character and no '/' follows it.
bool HasExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // "shot.png" has an extension; "shot." has none, and neither has "a.b/shot", whose dot belongs
    // to a folder.
    return dot != std::string_view::npos && dot + 1 < name.size() && name.find('/', dot) == std::string_view::npos;
}

// The result includes the dot, ".png" for "a/shot.png", and is a view into `path`, which must
// outlive it.
std::string_view Extension(std::string_view path)
{
    return HasExtension(path) ? path.substr(path.rfind('.')) : std::string_view();
}

} // namespace

ScreenQuery::ScreenQuery(ILogger* logger, Communication::ResponseFactory& factory, IFileQuery& fileQuery,
                         std::string name, std::string extension)
    : _logger(logger), _factory(factory), _fileQuery(fileQuery), _name(std::move(name)),
      _extension(std::move(extension))
{
}

// Defined here because the header only declares FrameBuffer, and destroying the unique_ptr needs
// the complete type.
ScreenQuery::~ScreenQuery() = default;

void ScreenQuery::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    // Each handler captures this, so Remove has to run before the object is destroyed.
    server.AddGetHandler(prefix + PropertiesUri, [this](IConnection& connection) { return Properties(connection); });
    server.AddGetHandler(prefix + FileUri, [this](IConnection& connection) { return File(connection); });
    server.AddGetHandler(prefix + ContentUri, [this](IConnection& connection) { return Content(connection); });
    server.AddGetHandler(prefix, [this](IConnection& connection) { return Content(connection); });
    server.AddPostHandler(prefix + SaveUri, [this](IConnection& connection) { return Save(connection); });
}

void ScreenQuery::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    // These must match the URIs in AddRoutes; a route added there needs its entry here, or its
    // handler stays registered with a dangling this.
    for (const std::string& uri :
         {prefix + PropertiesUri, prefix + FileUri, prefix + ContentUri, prefix, prefix + SaveUri})
        server.RemoveHandler(uri);
}

FrameBuffer& ScreenQuery::Frame()
{
    // Concurrent first callers wait for the one that opens the device. If the constructor throws,
    // the flag stays unset and the next call tries again; after a success the pointer no longer
    // changes, so it is read without a lock.
    std::call_once(_frameOnce, [this] { _frameBuffer = std::make_unique<FrameBuffer>(nullptr, O_RDWR); });
    return *_frameBuffer;
}

void ScreenQuery::Properties(std::ostream& out)
{
    const auto info = Frame().Info();
    out << "\"width\": " << info.width << ",\n\"height\": " << info.height << ",\n\"bpp\": "
        << Oru::ResourcesLibrary::Image::ImageFormatHelper::BitsPerPixel(info.format);
}

std::string ScreenQuery::FileName(std::string_view name) const
{
    // With the default name "screen" and the extension "png", an empty name gives "screen.png",
    // "a" gives "a.png", and "a.bmp" stays as it is.
    std::string file(name.empty() ? std::string_view(_name) : name);
    if (!file.empty() && HasExtension(file))
        return file;
    if (!_extension.empty()) {
        // The extension may be configured with or without its dot.
        if (_extension.front() != '.')
            file += '.';
        file += _extension;
    }
    return file;
}

std::string ScreenQuery::FilePath(std::string_view name) const
{
    const std::string file = FileName(name);
    // The test looks at the requested or default name, not at `file`, which may have gained its
    // extension just above. Only a name that brought its own goes through the file query's
    // FilePath.
    if (HasExtension(name.empty() ? std::string_view(_name) : name))
        return _fileQuery.FilePath(file);
    return Oru::Wy::Core::Path::Combine(_fileQuery.Directory(), file);
}

std::string ScreenQuery::FilePath(std::string_view name, int index) const
{
    const std::string base = (name.empty() ? std::string("image") : std::string(name)) + std::to_string(index);
    return FilePath(base);
}

void ScreenQuery::Capture(const std::string& name)
{
    ScreenFolder(_fileQuery.Directory()).Write(name, [this](const std::string& path) {
        // The path is that of the temporary file, which carries the target's extension, so the
        // format follows the requested name.
        const bool saved = Frame().Save(path, FileFormatHelper::GetFromExtension(path));
        // Save reports failure by its result. The check turns that into an exception, on which
        // Write deletes the temporary file and leaves an earlier capture in place.
        POSTCONDITION(saved, "The screen could not be captured into " + path);
    });
}

ScreenQuery::Response ScreenQuery::Properties(IConnection& connection)
{
    std::ostringstream text;
    // The stream overload writes only the members, so the braces and the type are added here.
    text << "{\n\"_type\": \"screen\",\n";
    Properties(text);
    text << "\n}\n";
    return _factory.CreateSuccess(connection, text, "application/json");
}

ScreenQuery::Response ScreenQuery::Save(IConnection& connection)
{
    const std::string query = ScreenName(connection);
    // The number is used up even when the capture fails.
    const int index = ++_index;
    // The local number is used instead of reading _index again, which another save may have
    // advanced by now. The third save of "shot" with the extension "png" goes to "shot3.png".
    const std::string base = (query.empty() ? std::string("image") : query) + std::to_string(index);
    Capture(FileName(base));
    return _factory.CreateSuccess(connection, "OK", "text/plain");
}

ScreenQuery::Response ScreenQuery::File(IConnection& connection)
{
    const std::string query = ScreenName(connection);
    // The latest numbered screenshot; a name is taken as given, without an added extension.
    const std::string name = query.empty() ? FileName("image" + std::to_string(_index.load())) : query;
    // Before the first save the counter is 0, so a request without a name looks for "image0" with
    // the configured extension. Read fails if there is no such file.
    const std::string content = ScreenFolder(_fileQuery.Directory()).Read(name);
    return _factory.CreateBinarySuccess(connection, content.data(), static_cast<unsigned>(content.size()),
                                        ContentType(name));
}

ScreenQuery::Response ScreenQuery::Content(IConnection& connection)
{
    const std::string name = FileName(ScreenName(connection));
    // Capturing comes first so that the answer shows the present screen. A concurrent request for
    // the same name may replace the file before it is read, but the rename in Write means that a
    // whole image is still answered.
    Capture(name);
    const std::string content = ScreenFolder(_fileQuery.Directory()).Read(name);
    return _factory.CreateBinarySuccess(connection, content.data(), static_cast<unsigned>(content.size()),
                                        ContentType(name));
}

ScreenQuery::Response ScreenQuery::Display(IConnection& connection)
{
    const std::string name = FileName(ScreenName(connection));
    // The file must open without following links; the image reader then loads it by its path.
    ScreenFolder(_fileQuery.Directory()).Read(name);
    Frame().Display(FilePath(name));
    return _factory.CreateSuccess(connection, "OK", "text/plain");
}

} // namespace Oru::DevireController

std::string ContentType(std::string_view path)
{
    // The comparison includes the dot and is case-sensitive, so "a.PNG" falls through to the
    // general type.
    const std::string_view extension = Oru::DevireController::Extension(path);
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".png")
        return "image/png";
    if (extension == ".bmp")
        return "image/bmp";
    // Names without an extension end here too, as Extension gives an empty view for them.
    return "application/octet-stream";
}
