#pragma once

// The process is ending through exit(): the module's detach leaves its
// objects and the libraries it loaded to the system, as their static
// objects may already be gone.
//
// exit() runs its handlers in the reverse order of registration, and the
// system's finalisation of shared objects (which runs the detach) is one of
// them. For a host that loads the module with dlopen, the handler registered
// at attach comes after that finalisation and so runs before it; for a host
// linked with the module at build time, attach runs before the
// finalisation is registered. InitModule is always called from the host's
// running program, so registering the handler there once more puts it in
// the right place in both cases.
void RegisterProcessExitMarker();
bool ProcessExiting();
