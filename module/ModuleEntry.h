#pragma once

#include <cstdint>

#include "core/QLString.h"

// What the five C entry points do, as C++ functions that raise TException;
// the exported functions (module/Exports.cpp) add only the C boundary.

// The menu into `*text`: a new block of length + 1 bytes when `*text` is
// null (given back with ModuleFreeBuffer), else the caller's buffer of at
// least 2199 bytes, zero-filled first. A null `text` is ignored.
void ModuleGetConfig(char** text);
// Frees a block of ModuleGetConfig; null is ignored. Always 0.
int ModuleFreeBuffer(char* text);
// Builds the process-wide objects; raises what a step raises.
void ModuleInitModule(void* sysCmdHandle);
void ModuleSetAppHandle(void* hwnd);
// Opens a new window for the command of `text` ("COMMAND=5"), shown
// without waiting. Unknown numbers, texts without COMMAND and commands whose
// window class is not part of the module do nothing. Raises what the
// window's construction raises.
void ModuleCallFunc(const char* text);
// The library's detach: handle reset, windows closed, objects released.
void ModuleDetach();
