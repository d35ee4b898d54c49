// The exception of the resources library's file and format errors.
#pragma once

#include "Oru/Wy/Core/BaseException.h"

namespace Oru::ResourcesLibrary {

class ResourcesLibraryException : public Oru::Wy::Core::BaseException
{
public:
    using BaseException::BaseException;
};

} // namespace Oru::ResourcesLibrary
