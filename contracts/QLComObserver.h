#pragma once

/*
 * An observer of the communication library's exchanges, for hosts that show
 * or record them (kvcounter's scripted driver prints a line per request and
 * reply). Not part of the module's contract: the module never sets it.
 *
 * The library exports one entry by name besides QLEntry:
 *
 *   void QLComSetObserver(QLComObserverFn observer, void* context);
 *
 * A null observer removes it. The observer is called synchronously on the
 * thread that exchanges, once with kQLComObserveSend before the request
 * leaves (without its text: a login request carries a password) and once
 * with kQLComObserveReply (the reply as received) or kQLComObserveFailure
 * (the error text the caller gets). It must not call the library and must
 * not keep or log the texts: a login reply carries the session token.
 *
 * C, so a host written in C can include it.
 */

#include "core/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

enum QLComObserveEvent { kQLComObserveSend = 1, kQLComObserveReply = 2, kQLComObserveFailure = 3 };

typedef void(QL_STDCALL* QLComObserverFn)(void* context, int event, const char* transactionCode, const char* text,
                                          int length);
typedef void(QL_STDCALL* QLComSetObserverFn)(QLComObserverFn observer, void* context);

#ifdef __cplusplus
}
#endif
