// The completion signal that every asynchronous operation carries.
#pragma once

#include <QMetaType>
#include <QObject>

namespace Oru::Wy::Core {

class IAsync;

class AsyncEvent : public QObject
{
    Q_OBJECT

public:
    // Parentless: the operation that holds it as a member owns it.
    AsyncEvent();

signals:
    // `sender` is the operation that ended; every emitter passes true for `passed`.
    void Emitted(const Oru::Wy::Core::IAsync* sender, bool passed);
};

} // namespace Oru::Wy::Core

// The sender travels through queued connections when an operation ends on
// another thread than its receiver's.
Q_DECLARE_OPAQUE_POINTER(const Oru::Wy::Core::IAsync*)
Q_DECLARE_METATYPE(const Oru::Wy::Core::IAsync*)
