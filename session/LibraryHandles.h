#pragma once

#include <functional>

#include "core/QLString.h"

// The handle of a service library by its registration key
// ("Application.QLCom" ...), asked of the system command library. When the
// host has not registered an "Application." key yet, the module asks the
// host to load the library (message 1335 with the text after
// "Application.", e.g. "QLCom") and asks again after 500 ms, and at most
// three more times 500 ms apart while the answer stays null. The last
// answer, null or not, is returned. Other keys are asked once.
void* GetLibraryHandle(const QLString& key);

// How the lookup waits between two questions; by default the calling thread
// sleeps. Returns the wait it replaces; an empty one restores the default.
using TLibraryLoadWait = std::function<void(int milliseconds)>;
TLibraryLoadWait SetLibraryLoadWait(TLibraryLoadWait wait);

inline constexpr int kLibraryLoadWaitMs = 500;
inline constexpr int kLibraryLoadRetries = 3;
