// The JSON form of the stored network settings: the keys "Gateway" and "PmxUiBox".
#pragma once

#include "Oru/Common/Serialization/Json/FromJsonConverter.h"
#include "Oru/Common/Serialization/Json/ToJsonConverter.h"
#include "Oru/Wy/Core/Network/IpAddress.h"
#include "Oru/Wy/Core/Network/NetworkSettings.h"

namespace Oru::Quellan::Infrastructure {

using Oru::Common::Serialization::ConversionResult;

// One object with "Gateway" and then "PmxUiBox", each only when not 0.0.0.0.
class NetworkConfigurationToJsonConverter
    : public Oru::Common::Serialization::Json::ToJsonConverter<Oru::Wy::Core::NetworkSettings>
{
public:
    ConversionResult To(const Oru::Wy::Core::NetworkSettings& source,
                        Oru::Common::Serialization::Json::Stringer& target) const override;
    ConversionResult To(Oru::Wy::Core::NetworkSettings&& source,
                        Oru::Common::Serialization::Json::Stringer& target) const override;
};

// Sets the workstation from a "PmxUiBox" string that is an address, then the gateway from
// a "Gateway" string; a gateway text that is no address throws the parser's PreCondition,
// and a value that is no object throws the JSON library's exception.
class JsonToNetworkConfigurationConverter
    : public Oru::Common::Serialization::Json::FromJsonConverter<Oru::Wy::Core::NetworkSettings>
{
public:
    ConversionResult To(const ::Json::Value& source, Oru::Wy::Core::NetworkSettings& target) const override;
    ConversionResult To(::Json::Value&& source, Oru::Wy::Core::NetworkSettings& target) const override;
};

// The key "Ip" inside an open object, only when the address is not 0.0.0.0.
class IpAddressToJsonConverter : public Oru::Common::Serialization::Json::ToJsonConverter<Oru::Wy::Core::IpAddress>
{
public:
    ConversionResult To(const Oru::Wy::Core::IpAddress& source,
                        Oru::Common::Serialization::Json::Stringer& target) const override;
    ConversionResult To(Oru::Wy::Core::IpAddress&& source,
                        Oru::Common::Serialization::Json::Stringer& target) const override;
};

} // namespace Oru::Quellan::Infrastructure
