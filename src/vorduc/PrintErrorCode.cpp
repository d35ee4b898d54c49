// The texts of libusb's result codes, indexed by minus the result.
#include "vorduc/PrintErrorCode.h"

#include <iostream>

namespace {

const char* const ErrorTable[] = {
    "",
    "Input/output error",
    "Invalid parameter",
    "Access denied (insufficient permissions)",
    "No such device (it may have been disconnected)",
    "Entity not found",
    "Resource busy",
    "Operation timed out",
    "Overflow",
    "Pipe error",
    "System call interrupted (perhaps due to signal)",
    "Insufficient memory",
    "Operation not supported or unimplemented on this platform",
};

} // namespace

std::string ErrorCodeText(int result, const char* where)
{
    if (result >= 0)
        return {};
    const char* text = result >= -12 ? ErrorTable[-result] : "Other error";
    std::string line = where != nullptr ? std::string(where) + ':' : std::string();
    return line + "code:" + std::to_string(result) + ' ' + text + '\n';
}

void PrintErrorCode(int result, const char* where)
{
    // One write: the module readers report on the same console.
    std::cout << ErrorCodeText(result, where);
}

void PrintErrorCode(int result, const std::string& where)
{
    PrintErrorCode(result, where.c_str());
}
