#pragma once

#include <string>

// The operator's language of a counter process, as its command line names
// it: "zh_CN", "zh_TW" or "en".
bool IsOperatorLanguage(const std::string& language);

// Sets the module's and the resource library's code page for the process
// (936, 950, 437); both read it when they first need it, so it is set
// before the module and the libraries start.
void SetOperatorLanguage(const std::string& language);
