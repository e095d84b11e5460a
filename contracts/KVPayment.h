#pragma once

/*
 * The five entry points of libKVPayment.so, for hosts. C, so a host written
 * in C can include it. See docs/module-contract.md.
 *
 * Order a host keeps: GetConfig / FreeBuffer at any time; InitModule once
 * before any CallFunc; SetAppHandle before the first window opens; CallFunc
 * any number of times.
 */

#include <stdint.h>

#include "core/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The menu text (2198 bytes of GBK, zero-terminated). With *text null a new
 * block is stored there (release it with FreeBuffer); otherwise *text is a
 * buffer of at least 2199 bytes. */
KV_EXPORT void QL_STDCALL GetConfig(char** text);
/* Releases a block of GetConfig; null is ignored. Returns 0. */
KV_EXPORT int QL_STDCALL FreeBuffer(char* text);
/* `sysCmdHandle`: the host's system command library (contracts/SysCmdContract.h),
 * with the other service libraries registered in it. Returns 0 when the
 * module is ready; otherwise non-zero, with the failure (a message code such
 * as "BLCPT01", or a text) in the session value "KVPayment.InitError". */
KV_EXPORT int QL_STDCALL InitModule(void* sysCmdHandle);
/* The host's application window, owner of the module's windows. */
KV_EXPORT void QL_STDCALL SetAppHandle(void* hwnd);
/* Opens the window of "COMMAND=n" (decimal or 0x hexadecimal). A failure
 * while the window is built is sent to the host's main window as message
 * 1328 and left in the session value "KVPayment.LastError". */
KV_EXPORT void QL_STDCALL CallFunc(const char* text, uint32_t reserved);

#ifdef __cplusplus
}
#endif
