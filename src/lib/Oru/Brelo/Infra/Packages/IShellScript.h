// The interfaces of one blocking shell-script run and of its factory.
#pragma once

#include <QString>

#include <memory>

namespace Oru::Brelo {

class IShellScript
{
public:
    virtual ~IShellScript() = default;

    // True when the script ended with exit status 0.
    virtual bool Execute() = 0;
};

class IShellScriptFactory
{
public:
    virtual ~IShellScriptFactory() = default;

    virtual std::shared_ptr<IShellScript> Create(const QString& path) = 0;
};

} // namespace Oru::Brelo
