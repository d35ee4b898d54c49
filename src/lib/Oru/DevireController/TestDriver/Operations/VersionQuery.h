// The route that reports the versions of the operating system, the libraries, the controller and the product.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/Wy/Core/Version.h"
#include "Oru/Wy/Core/VersionReader.h"

#include <memory>
#include <string>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

// The environment is read once, by the constructor: PREFIX (the install
// prefix, "/usr" when unset) places the product's version file at
// <prefix>/share/version.txt, PRODUCT_NICE_NAME or else PRODUCT names the
// product ("PMX-WYN" when neither is set), osVersionFilePath is the absolute
// path of the operating system's version file. The route runs on the web
// server's worker threads, several at a time; only the two readers' caches
// change then.
class VersionQuery : public Communication::IRouter
{
public:
    // The versions that the document reports for the tools the controller is built with.
    static constexpr Oru::Wy::Core::Version CompilerVersion{7, 4, 0, 0};
    static constexpr Oru::Wy::Core::Version WebServerVersion{1, 13, 0, 0};
    static constexpr Oru::Wy::Core::Version QtVersion{5, 12, 6, 0};
    static constexpr Oru::Wy::Core::Version JsonVersion{1, 9, 3, 0};

    // A missing or empty osVersionFilePath throws VersionReader::SetPath's
    // "Missing filePath argument", a relative one (or a relative PREFIX) its
    // "filePath must be absolute". The logger may be null; the factory must
    // outlive the route.
    VersionQuery(ILogger* logger, Communication::ResponseFactory& factory,
                 const Oru::Wy::Core::Version& controller);

    // Registers GET prefix/versions.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // The "versions" document; the OS version is read before the product
    // version, and a reader's failure leaves the handler.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> Versions(Communication::IConnection& connection) const;

    // Threads: any.
    const std::string& GetPrefix() const { return _prefix; }
    // Threads: any.
    const std::string& GetProductName() const { return _productName; }
    // Threads: any.
    const Oru::Wy::Core::VersionReader& GetOsVersion() const { return _osVersion; }
    // Threads: any.
    const Oru::Wy::Core::VersionReader& GetProductVersion() const { return _productVersion; }

private:
    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    std::string _prefix;
    std::string _productName;
    const Oru::Wy::Core::Version _controller;
    const Oru::Wy::Core::Version _webServer;
    const Oru::Wy::Core::Version _qt;
    const Oru::Wy::Core::Version _json;
    Oru::Wy::Core::VersionReader _osVersion;
    Oru::Wy::Core::VersionReader _productVersion;
};

} // namespace Oru::DevireController
