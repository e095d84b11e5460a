#pragma once

#include <cstdint>

// The system's monotonic clock, the stand-in for GetTickCount. Times are
// plain integers: <chrono> cannot be compiled with the module's GBK
// literals.

// Milliseconds since the system started. Never goes back, and every process
// of the machine reads the same, so one process may keep a reading that
// another compares with its own.
uint64_t MonotonicMilliseconds();

// The same cut to 32 bits, as GetTickCount reports it: it wraps after about
// 49.7 days, so only a difference taken in unsigned 32-bit arithmetic
// (`now - then`) means anything.
uint32_t GetTickCount();
