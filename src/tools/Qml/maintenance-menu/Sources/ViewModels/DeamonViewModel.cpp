// A tile that starts or stops a system service through its init script.
#include "Sources/ViewModels/DeamonViewModel.h"

#include "Sources/ChildPrograms.h"

#include "Oru/Wy/Core/Exception.h"

#include <utility>

namespace {

QString ToText(std::string_view text)
{
    // The length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

DeamonViewModel::DeamonViewModel(Oru::Wy::Qt::Core::IProcessFactory& processes, std::string_view name,
                                 std::string script, std::string service, bool enabled, QObject* parent)
    : ToggleOptionViewModel(ToText(name), QStringLiteral("Start/Stop ") + ToText(name), enabled, parent),
      _processes(processes), _script(std::move(script)), _service(std::move(service))
{
    // The members are tested, not the parameters, which have already been moved from at this
    // point.
    PRECONDITION(!_script.empty());
    PRECONDITION(!_service.empty());
    ShowState(IsRunning());
}

void DeamonViewModel::execute()
{
    if (_script.empty())
        return;
    // The action follows a fresh check, not the state on the tile, so a service started elsewhere
    // since the last click gets "stop".
    const QString action = IsRunning() ? QStringLiteral("stop") : QStringLiteral("start");
    // Exit code 0 alone does not decide the state; the process is looked up again. With any other
    // code the tile keeps what it showed.
    if (RunChildProgram(_processes, QString::fromStdString(_script), {action}) == 0)
        ShowState(IsRunning());
}

bool DeamonViewModel::IsRunning() const
{
    return IsProcessRunning(_processes, _service);
}
