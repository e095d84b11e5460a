#pragma once

// Symbols of the module are hidden by default; only the five C entry points
// and the classes meant for hosts carry KV_EXPORT.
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
