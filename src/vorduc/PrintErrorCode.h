// Reporting of USB library results on standard output.
#pragma once

#include <string>

// Writes "[where:]code:<result> <text>\n" for a negative result, nothing otherwise.
// The line PrintErrorCode writes, line end included; empty for a result of 0 or more.
std::string ErrorCodeText(int result, const char* where = nullptr);
void PrintErrorCode(int result, const char* where = nullptr);
void PrintErrorCode(int result, const std::string& where);
