// The launcher's own exception: a message, the throw site, the backtrace and a detail code.
#pragma once

#include "Oru/Wy/Core/BaseException.h"

#include <string>

namespace Oru::Quellan::Domain {

class QuellanException : public Oru::Wy::Core::BaseException
{
public:
    // `code` holds a detail such as the exit status of a failed command, or 0.
    QuellanException(Oru::Wy::Core::SourceInfo source, const std::string& message, int code);
    ~QuellanException() override;

    int Code() const { return _code; }

private:
    int _code;
};

} // namespace Oru::Quellan::Domain
