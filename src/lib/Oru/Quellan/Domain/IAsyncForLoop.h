// The interface of a loop that runs asynchronous items one after the other.
#pragma once

#include <QObject>

namespace Oru::Quellan::Domain {

class IAsyncForLoop : public QObject
{
    Q_OBJECT

public:
    ~IAsyncForLoop() override = default;

    virtual void Start() = 0;

signals:
    // The completion operation has run; `sender` is the loop itself.
    void Terminated(Oru::Quellan::Domain::IAsyncForLoop& sender);
};

} // namespace Oru::Quellan::Domain
