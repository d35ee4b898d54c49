// The routes that show the panel's screen: its size, live captures, numbered screenshots and their files.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace Oru::ResourcesLibrary {
class FrameBuffer;
}

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

class IFileQuery;

// The file query gives the screenshot folder (its Directory) and the paths
// in it; the files themselves are read and written through ScreenFolder,
// which follows no symbolic link. Query names are URL-decoded and must stay
// inside the folder (no absolute name, no ".." component).
//
// AddRoutes and Remove run on the program's thread; the routes run on the
// web server's worker threads, several at a time: the frame buffer is
// opened once by the first request that needs it, and concurrent saves
// draw distinct numbers.
class ScreenQuery : public Communication::IRouter
{
public:
    using Response = std::unique_ptr<Communication::IServerResponse>;

    // The logger may be null (nothing is logged). The factory and the file
    // query must outlive the routes. `name` is the file name of a request
    // without one, `extension` is added to names without one.
    ScreenQuery(ILogger* logger, Communication::ResponseFactory& factory, IFileQuery& fileQuery, std::string name,
                std::string extension);
    ~ScreenQuery() override;

    ScreenQuery(const ScreenQuery&) = delete;
    ScreenQuery& operator=(const ScreenQuery&) = delete;

    // GET prefix/properties, prefix/file, prefix/content and prefix; POST prefix/save.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // The frame buffer of FRAMEBUFFER, else /dev/fb0, opened read-write on the
    // first call; a device that does not open fails its first request.
    // Threads: any.
    Oru::ResourcesLibrary::FrameBuffer& Frame();
    // "\"width\": <w>,\n\"height\": <h>,\n\"bpp\": 32".
    // Threads: any.
    void Properties(std::ostream& out);
    // The path of `name` in the folder: the default name for an empty one,
    // the extension added to a name without one.
    // Threads: any.
    std::string FilePath(std::string_view name) const;
    // The path of `name` (or "image") numbered `index`; the number comes
    // before the extension is chosen, so "shot.png" with 1 is "shot.png1".
    // Threads: any.
    std::string FilePath(std::string_view name, int index) const;
    // The number of the latest save.
    // Threads: any.
    int Index() const { return _index.load(); }

    // Threads: web.
    Response Properties(Communication::IConnection& connection);
    // Captures the screen into the next numbered file.
    // Threads: web.
    Response Save(Communication::IConnection& connection);
    // The named file, or the latest numbered one for no name.
    // Threads: web.
    Response File(Communication::IConnection& connection);
    // Captures the screen into the named file and answers it.
    // Threads: web.
    Response Content(Communication::IConnection& connection);
    // Shows the named image file on the screen; not registered.
    // Threads: web.
    Response Display(Communication::IConnection& connection);

private:
    // The name relative to the folder that FilePath gives the path of.
    std::string FileName(std::string_view name) const;
    // Captures the screen into the file `name` of the folder.
    void Capture(const std::string& name);

    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    IFileQuery& _fileQuery;
    const std::string _name;
    const std::string _extension;
    std::once_flag _frameOnce;
    // Set once under _frameOnce, then only read.
    std::unique_ptr<Oru::ResourcesLibrary::FrameBuffer> _frameBuffer;
    // Atomic: concurrent saves each draw the next number.
    std::atomic<int> _index{0};
};

} // namespace Oru::DevireController

// "image/jpeg" for ".jpg" and ".jpeg", "image/png" for ".png", "image/bmp"
// for ".bmp" (exactly these letters), else "application/octet-stream".
// Threads: any.
std::string ContentType(std::string_view path);
