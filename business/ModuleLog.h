#pragma once

#include <functional>
#include <vector>

#include "core/QLString.h"

// The module's log of the window messages it exchanges with the host
// ("Send Normal WM_SHOWFORM  " ...). It is a diagnostic trace, never
// written to disk by the module (whose only file log is the error-packet
// log of the communication object): the last lines stay in memory, and a
// host or the scripted driver may set a sink that receives every line.

void ModuleLog(const QLString& line);

// The most recent lines, oldest first (at most kModuleLogKeep).
std::vector<QLString> RecentModuleLog();
void ClearModuleLog();
inline constexpr size_t kModuleLogKeep = 1000;

// Every line also goes to `sink` (called on the writing thread). Returns
// the sink it replaces; an empty one sends lines nowhere else.
using TModuleLogSink = std::function<void(const QLString& line)>;
TModuleLogSink SetModuleLogSink(TModuleLogSink sink);
