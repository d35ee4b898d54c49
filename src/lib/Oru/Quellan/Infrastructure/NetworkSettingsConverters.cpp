// The JSON form of the stored network settings.
#include "Oru/Quellan/Infrastructure/NetworkSettingsConverters.h"

#include <json/value.h>

namespace Oru::Quellan::Infrastructure {

using Oru::Common::Serialization::Json::Stringer;
using Oru::Wy::Core::IpAddress;
using Oru::Wy::Core::NetworkSettings;

namespace {

// Turns network settings into JSON and back. Both writers go through one helper that leaves out an
// empty address, and the reader leaves a field of the target as it was when its key is absent, so
// a missing key means no address given.
void WriteAddress(Stringer& target, const char* key, const IpAddress& address)
{
    if (address.IsEmpty())
        return;
    target.Key(key);
    target.Value(address.ToString().c_str());
}

} // namespace

ConversionResult NetworkConfigurationToJsonConverter::To(const NetworkSettings& source, Stringer& target) const
{
    target.Object();
    WriteAddress(target, "Gateway", source.defaultGateway);
    WriteAddress(target, "PmxUiBox", source.workstation);
    target.CloseObject();
    return {true, ""};
}

ConversionResult NetworkConfigurationToJsonConverter::To(NetworkSettings&& source, Stringer& target) const
{
    // The const reference selects the copying overload; passing the source on as an rvalue would
    // call this same method without end.
    const NetworkSettings& settings = source;
    return To(settings, target);
}

ConversionResult JsonToNetworkConfigurationConverter::To(const ::Json::Value& source, NetworkSettings& target) const
{
    // A key that is absent yields a null value here, which is no string, so the field is skipped.
    const ::Json::Value& workstation = source["PmxUiBox"];
    if (workstation.isString()) {
        const auto parsed = IpAddress::TryParseIpv4(workstation.asString().c_str());
        if (parsed.second)
            target.workstation = parsed.first;
    }
    const ::Json::Value& gateway = source["Gateway"];
    // Runs after the workstation is stored, so the target keeps its new workstation even when the
    // gateway text makes the parser throw.
    if (gateway.isString())
        target.defaultGateway = IpAddress::ParseIpv4(gateway.asString().c_str());
    return {true, ""};
}

ConversionResult JsonToNetworkConfigurationConverter::To(::Json::Value&& source, NetworkSettings& target) const
{
    const ::Json::Value& value = source;
    return To(value, target);
}

ConversionResult IpAddressToJsonConverter::To(const IpAddress& source, Stringer& target) const
{
    WriteAddress(target, "Ip", source);
    return {true, ""};
}

ConversionResult IpAddressToJsonConverter::To(IpAddress&& source, Stringer& target) const
{
    const IpAddress& address = source;
    return To(address, target);
}

} // namespace Oru::Quellan::Infrastructure
