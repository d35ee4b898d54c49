// The interface of one registered operation waiting for its end.
#pragma once

#include <QObject>

#include <memory>

namespace Oru::Wy::Core {

class IAsync;

class IPendingTask : public QObject
{
    Q_OBJECT

public:
    // The registered operation; null when it was registered without one.
    virtual std::shared_ptr<IAsync> Task() const = 0;
};

} // namespace Oru::Wy::Core
