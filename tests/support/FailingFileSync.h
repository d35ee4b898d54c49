// A file-sync stand-in that answers a fixed errno for every sync and counts the calls.
#pragma once

#include "Oru/Wy/Qt/Core/Files/IFileSync.h"

namespace Oru::Testing {

class FailingFileSync : public Oru::Wy::Qt::Core::IFileSync
{
public:
    explicit FailingFileSync(int error) : _error(error) {}

    int Sync(int) const override
    {
        ++calls;
        return _error;
    }

    mutable int calls = 0;

private:
    int _error;
};

} // namespace Oru::Testing
