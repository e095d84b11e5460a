#pragma once

/*
 * The reference common module (libCommonDll.so) exports, beside CallFunc
 * (contracts/CommonModuleContract.h), one entry for its host, by name:
 *
 *   bool QLCommonInit(void* sysCmdHandle, char* err);
 *
 * The host calls it once it has registered the service libraries with its
 * system command library (and, when it draws windows itself, lent its
 * window system under "MainForm.WindowSystem"). The common module then
 * reaches the communication library by its key "Application.QLCom" and
 * session values through that library, as the module does. Until it is
 * called every command answers "RETURN" RESULT "SYSERR". `err` is a
 * 256-byte buffer; on failure it holds the reason and the result is false.
 *
 * C, so a host written in C can include it.
 */

#include <stdbool.h>

#include "core/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef bool(QL_STDCALL* QLCommonInitFn)(void* sysCmdHandle, char* err);

#ifdef __cplusplus
}
#endif
