#pragma once

/*
 * The host's common module (registered under "Application.CommonDll"),
 * reached by entry name. Its one entry:
 *
 *   int CallFunc(const char* request, int requestLength,
 *                void* replyContext, QLCommonPutReply putReply);
 *
 * `request` is the XML form of a packet (GBK) whose section "COMMAND" holds
 * one record with `COMMAND`, the command number in decimal, followed by the
 * command's business sections. The module answers by calling `putReply`
 * with the XML form of its reply packet, at most once, before CallFunc
 * returns; the text stays the module's, the caller copies it. Packets cross
 * the library boundary only as text, so neither side frees the other's
 * memory. The result of CallFunc is the module's own; callers do not rely
 * on it.
 *
 * Command 17, the account information query, takes "ACQRYACTX" (`BACNBR`,
 * optionally `STSCOD`, `ACTSEQ`), "ACINFO" (`SHOWMUTIL` Y/N) and optionally
 * "SYCOMSRCX" (`USECOD`), and answers "RETURN" (`RESULT` "SYSERR" with
 * `ERRMSG`, or "FALSE", on failure) and "ACACTINFY" with the account's
 * record (`ACTNAM` the account name).
 *
 * This header is C, so a common module written in C can include it.
 */

#include "core/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void(QL_STDCALL* QLCommonPutReply)(void* replyContext, const char* reply, int replyLength);
typedef int(QL_STDCALL* QLCommonCallFunc)(const char* request, int requestLength, void* replyContext,
                                          QLCommonPutReply putReply);

#ifdef __cplusplus
}
#endif
