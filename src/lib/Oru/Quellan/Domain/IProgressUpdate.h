// A source of update-progress texts.
#pragma once

#include <QObject>

#include <string>

namespace Oru::Quellan::Domain {

class IProgressUpdate : public QObject
{
    Q_OBJECT

public:
    ~IProgressUpdate() override = default;

signals:
    // A new progress text of a running update.
    void Progress(const std::string& message);
};

} // namespace Oru::Quellan::Domain
