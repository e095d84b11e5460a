#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "core/QLString.h"

// The server's clock as the module sees it: the host stores the server's
// date and time at its last contact (session value SrvDateTime, local time,
// "YYYY-MM-DD HH:MM:SS") with the tick count of that moment
// (SrvDateTimeTickCount); the module adds the ticks since. The tick count is
// milliseconds since the system started, cut to 32 bits, so it wraps after
// about 49.7 days.
//
// Without the two session values the local clock is answered. A SrvDateTime
// that cannot be read, or a tick count that is not a number, raises
// TException("Server datetime error"). After a wrap both values are written
// again: the computed server time and the current tick count.
//
// Times are seconds since the epoch (std::time_t): <chrono> cannot be
// compiled with the GBK execution character set.
std::time_t GetServerDateTime();

// The current tick count; tests replace the source. Returns the source it
// replaces; an empty one restores the system's.
using TTickCountSource = std::function<uint32_t()>;
TTickCountSource SetTickCountSource(TTickCountSource source);
uint32_t CurrentTickCount();

// "YYYY-MM-DD HH:MM:SS" in local time, and back. Reading also takes
// "YYYY/MM/DD HH:MM:SS" and "YYYYMMDDHHMMSS"; false for anything else or an
// impossible date.
QLString FormatLocalDateTime(std::time_t time);
bool ParseLocalDateTime(const QLString& text, std::time_t& time);
