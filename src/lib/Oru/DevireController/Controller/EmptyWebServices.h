// Stand-in for the public, info and design web-service bundles until they exist: a route group that registers nothing.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"

namespace Oru::DevireController {

// TODO: replace by the bundles of the public, info and design web services
// (their factories take the response factory, the module lookup and the logger).
class EmptyWebServices : public Communication::IRouter
{
public:
    void AddRoutes(Communication::IWebServer& /*server*/, const std::string& /*prefix*/) override {}
    void Remove(Communication::IWebServer& /*server*/, const std::string& /*prefix*/) override {}
};

} // namespace Oru::DevireController
