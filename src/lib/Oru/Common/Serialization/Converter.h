// The abstract converter from one type to another.
#pragma once

#include "Oru/Common/Serialization/ConversionResult.h"

namespace Oru::Common::Serialization {

// Failure reasons travel in the result's message.
template <typename TSource, typename TTarget>
class Converter
{
public:
    virtual ~Converter() = default;

    virtual ConversionResult To(const TSource& source, TTarget& target) const = 0;
    // Converters forward this one to the first.
    virtual ConversionResult To(TSource&& source, TTarget& target) const = 0;
    virtual const char* GetLastConversionError() const { return ""; }
};

} // namespace Oru::Common::Serialization
