// The launcher program's entry point to the QML registrations.
#pragma once

#include "Oru/Quellan/Presentation/QmlTypes.h"

namespace Oru::Quellan::Presentation {

class QmlTypeRegistrar
{
public:
    QmlTypeRegistrar() = delete;

    // After the QML engine is made, before its root context is registered and any view
    // model is built.
    static void Register() { QmlTypes::Register(); }
};

} // namespace Oru::Quellan::Presentation
