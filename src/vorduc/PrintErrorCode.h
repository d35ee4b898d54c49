// Reporting of USB library results on standard output.
#pragma once

#include <string>

// Writes "[where:]code:<result> <text>\n" for a negative result, nothing otherwise.
void PrintErrorCode(int result, const char* where = nullptr);
void PrintErrorCode(int result, const std::string& where);
