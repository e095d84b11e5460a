#pragma once

// Symbols of the module and of the service libraries are hidden by default;
// KV_EXPORT marks what a library hands out. For libKVPayment.so that is the
// five C entry points and the host's set of module/KVPayment.map
// (docs/module-contract.md); the map is what the linker keeps.
#if defined(_WIN32)
#define KV_EXPORT __declspec(dllexport)
#else
#define KV_EXPORT __attribute__((visibility("default")))
#endif

// Entry points keep the host's calling convention; it only differs on 32-bit x86.
#if defined(__i386__)
#define QL_STDCALL __attribute__((stdcall))
#else
#define QL_STDCALL
#endif
