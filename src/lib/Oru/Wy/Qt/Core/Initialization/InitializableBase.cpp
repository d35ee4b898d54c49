// The base of every start-up step: remembers that the step has succeeded once.
#include "Oru/Wy/Qt/Core/Initialization/InitializableBase.h"

namespace Oru::Wy::Qt::Core {

InitializableBase::InitializableBase(QObject* parent) : IInitializable(parent)
{
    connect(this, &IInitializable::Initialized, this, &InitializableBase::OnInitialized, ::Qt::DirectConnection);
}

bool InitializableBase::IsInitialized() const
{
    return _initialized;
}

void InitializableBase::OnInitialized()
{
    _initialized = true;
}

} // namespace Oru::Wy::Qt::Core
