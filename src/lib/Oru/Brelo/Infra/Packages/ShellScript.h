// A package script run with sh to its end, and its factory.
#pragma once

#include "Oru/Brelo/Infra/Packages/IShellScript.h"

namespace Oru::Wy::Qt::Core {
class IProcess;
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

// The script needs no execute permission; its output goes to the process log.
class ShellScript : public IShellScript
{
public:
    ShellScript(Oru::Wy::Qt::Core::IProcessFactory& processFactory, const QString& path);

    // Blocks without a time-out until the script ends.
    bool Execute() override;

private:
    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> _process;
    const QString _path;
};

class ShellScriptFactory : public IShellScriptFactory
{
public:
    explicit ShellScriptFactory(Oru::Wy::Qt::Core::IProcessFactory& processFactory);

    std::shared_ptr<IShellScript> Create(const QString& path) override;

private:
    Oru::Wy::Qt::Core::IProcessFactory& _processFactory;
};

} // namespace Oru::Brelo
