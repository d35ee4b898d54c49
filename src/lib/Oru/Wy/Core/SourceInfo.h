// The throw site that every exception carries.
#pragma once

#include <cstdint>

namespace Oru::Wy::Core {

// Static texts only: exceptions keep the pointers and never copy or free them.
struct SourceInfo
{
    const char* function;
    const char* file;
    uint32_t line;
};

} // namespace Oru::Wy::Core

// The source location of the expanding site.
#define ORU_SOURCE_INFO ::Oru::Wy::Core::SourceInfo{__PRETTY_FUNCTION__, __FILE__, static_cast<uint32_t>(__LINE__)}
