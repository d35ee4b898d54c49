// The route handlers: one callback per HTTP method, and the GET composite that merges methods.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"

#include <CivetServer.h>

#include <ostream>
#include <string>
#include <string_view>

namespace Oru::DevireController::Communication {

// Methods that a handler does not override are left to civetweb's own handling.
class WebHandler : public CivetHandler
{
public:
    using CivetHandler::handleDelete;
    using CivetHandler::handleGet;
    using CivetHandler::handleHead;
    using CivetHandler::handleOptions;
    using CivetHandler::handlePatch;
    using CivetHandler::handlePost;
    using CivetHandler::handlePut;

    virtual std::string Method() const = 0;
    // Method, " http://", the address, ':', the port and the uri; no line end.
    virtual std::ostream& Print(std::ostream& os, std::string_view address, int port, std::string_view uri) const;

protected:
    static std::ostream& PrintLine(std::ostream& os, std::string_view method, std::string_view address, int port,
                                   std::string_view uri);
};

class WebGetHandler : public WebHandler
{
public:
    explicit WebGetHandler(const WebHandlerCallback& callback) : _get(callback) {}

    using WebHandler::handleGet;
    // Always reports the request as handled, whatever the callback answered.
    bool handleGet(Server* server, IConnection* connection) override;
    std::string Method() const override { return "GET"; }

    const WebHandlerCallback& GetCallback() const { return _get; }

private:
    WebHandlerCallback _get;
};

class WebPostHandler : public WebHandler
{
public:
    explicit WebPostHandler(const WebHandlerCallback& callback) : _post(callback) {}

    using WebHandler::handlePost;
    bool handlePost(Server* server, IConnection* connection) override;
    std::string Method() const override { return "POST"; }

    const WebHandlerCallback& PostCallback() const { return _post; }

private:
    WebHandlerCallback _post;
};

class WebPatchHandler : public WebHandler
{
public:
    explicit WebPatchHandler(const WebHandlerCallback& callback) : _patch(callback) {}

    using WebHandler::handlePatch;
    bool handlePatch(Server* server, IConnection* connection) override;
    std::string Method() const override { return "PATCH"; }

    const WebHandlerCallback& PatchCallback() const { return _patch; }

private:
    WebHandlerCallback _patch;
};

// GET with PATCH and POST; an empty PATCH or POST callback still runs, and the
// bad-function-call it raises becomes the JSON error answer.
class WebHandlerComposite : public WebGetHandler
{
public:
    WebHandlerComposite(const WebHandlerCallback& get, WebHandlerCallback&& patch, WebHandlerCallback&& post)
        : WebGetHandler(get), _patch(std::move(patch)), _post(std::move(post))
    {
    }

    using WebGetHandler::handlePatch;
    using WebGetHandler::handlePost;
    bool handlePost(Server* server, IConnection* connection) override;
    bool handlePatch(Server* server, IConnection* connection) override;
    // "GET", then "+PATCH" and "+POST" for the callbacks it holds.
    std::string Method() const override;
    // One line per method it holds, joined by "\n".
    std::ostream& Print(std::ostream& os, std::string_view address, int port, std::string_view uri) const override;

    const WebHandlerCallback& PatchCallback() const { return _patch; }
    const WebHandlerCallback& PostCallback() const { return _post; }

private:
    WebHandlerCallback _patch;
    WebHandlerCallback _post;
};

} // namespace Oru::DevireController::Communication
