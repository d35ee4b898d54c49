// The interface of a timer that signals when its interval has elapsed.
#pragma once

#include <QObject>

namespace Oru::Wy::Core {

// Lives on a thread that runs a Qt event loop; call it from that thread only.
class ITimer : public QObject
{
    Q_OBJECT

public:
    // (Re)starts the interval.
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() = 0;

signals:
    void elapsed();
};

} // namespace Oru::Wy::Core
