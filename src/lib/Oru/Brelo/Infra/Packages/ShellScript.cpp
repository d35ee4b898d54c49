// A package script run with sh to its end, and its factory.
#include "Oru/Brelo/Infra/Packages/ShellScript.h"

#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

namespace Oru::Brelo {

ShellScript::ShellScript(Oru::Wy::Qt::Core::IProcessFactory& processFactory, const QString& path)
    : _process(processFactory.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::Log)), _path(path)
{
}

bool ShellScript::Execute()
{
    // The path is one argument: sh reads the file and never interprets its name.
    return _process->Execute(QStringLiteral("sh"), {_path}, -1, std::string()) == 0;
}

ShellScriptFactory::ShellScriptFactory(Oru::Wy::Qt::Core::IProcessFactory& processFactory)
    : _processFactory(processFactory)
{
}

std::shared_ptr<IShellScript> ShellScriptFactory::Create(const QString& path)
{
    return std::make_shared<ShellScript>(_processFactory, path);
}

} // namespace Oru::Brelo
