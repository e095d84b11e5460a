#pragma once

/*
 * The system command library: what the module and the host expect of it.
 *
 * The host loads the library, hands its handle to InitModule and registers
 * every other service library under its key ("Application.QLCom" ...). The
 * library is resolved by ordinal: it exports
 *     void* QLEntry(int ordinal)
 * which answers the entry of each ordinal below (a null pointer for one it
 * does not know).
 *
 * Common rules:
 * - Texts are zero-terminated GBK byte strings; a text that may hold any
 *   byte (a session value, a table) is passed with its byte length.
 * - `err` is a 256-byte buffer, zero-filled by the caller; on failure the
 *   library writes a zero-terminated reason into it and returns false.
 * - A block handed out (`block`, `length`) was allocated by the library and
 *   is given back through ordinal 4 once copied. An absent value is a
 *   success with a null block and length 0.
 * - Every entry may be called from any thread; the library serialises.
 * - Session keys are group "." name ("LoginInfo.AccDate"), compared byte
 *   by byte. Shared tables are packets in the line form, named freely
 *   ("SysProp::SysParam"); sections are given in the section body form.
 *
 * This header is C, so a host written in C can include it.
 */

#include <stdbool.h>
#include <stdint.h>

#include "core/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

enum QLSysCmdOrdinal {
  /* module side */
  kSysCmdStart = 1,           /* a module announces itself before any other call */
  kSysCmdStop = 2,            /* the module is going away */
  kSysCmdGetValue = 3,        /* session value */
  kSysCmdFreeBlock = 4,       /* release a block of ordinals 3, 7, 9, 12, 17, 18 */
  kSysCmdHasValue = 5,
  kSysCmdSetValue = 6,
  kSysCmdGetTable = 7,        /* shared table, line form */
  kSysCmdSetTable = 8,
  kSysCmdGetSection = 9,      /* one section of a shared table, body form */
  kSysCmdSetSection = 10,
  kSysCmdCommand = 11,        /* operation 9: handle registered under a key */
  kSysCmdLookupShared = 12,   /* one field of one record of a shared table */
  /* host side */
  kSysCmdRegisterHandle = 13, /* register (or, with null, drop) a handle under a key */
  kSysCmdLoadInstallConfig = 14,
  kSysCmdSetServerTime = 15,  /* SrvDateTime + SrvDateTimeTickCount at once */
  kSysCmdClearValues = 16,    /* drop the session values under a key prefix */
  kSysCmdListValues = 17,     /* diagnostics: "KEY=VALUE" lines */
  kSysCmdListTables = 18,     /* diagnostics: one table name per line */
  kSysCmdContractVersion = 19,
  /* window messages between the module and the host's windows */
  kSysCmdSendMessage = 20,
  kSysCmdRegisterWindowProc = 21,
  kSysCmdDeleteValue = 22,
};

/* Operation code of ordinal 11 that looks a handle up by key. */
#define QL_SYSCMD_OP_GET_HANDLE 9
/* What ordinal 19 answers for the contract written here. */
#define QL_SYSCMD_CONTRACT_VERSION 1
#define QL_ERROR_TEXT_SIZE 256

/* 1: `module` is the module's name ("KVPayment"). */
typedef bool(QL_STDCALL* QLSysCmdStart)(const char* module, char* err);
/* 2 */
typedef void(QL_STDCALL* QLSysCmdStop)(const char* module);
/* 3: the value under `key`; absent gives true with an empty block. */
typedef bool(QL_STDCALL* QLSysCmdGetValue)(const char* key, char** block, int* length, char* err);
/* 4 */
typedef void(QL_STDCALL* QLSysCmdFreeBlock)(char* block);
/* 5 */
typedef bool(QL_STDCALL* QLSysCmdHasValue)(const char* key);
/* 6: sets (creates or overwrites) the value; an empty key fails. */
typedef bool(QL_STDCALL* QLSysCmdSetValue)(const char* key, const char* value, int length, char* err);
/* 7: the table's line form; an absent table gives an empty block. */
typedef bool(QL_STDCALL* QLSysCmdGetTable)(const char* name, char** block, int* length, char* err);
/* 8: replaces the whole table by the packet of `text` (line form); an
 * empty text leaves an empty table under the name. */
typedef bool(QL_STDCALL* QLSysCmdSetTable)(const char* name, const char* text, int length, char* err);
/* 9: the section's records in the body form (one record line + CR LF each). */
typedef bool(QL_STDCALL* QLSysCmdGetSection)(const char* name, const char* section, char** block, int* length,
                                             char* err);
/* 10: replaces (or creates) one section; the table is created when absent. */
typedef bool(QL_STDCALL* QLSysCmdSetSection)(const char* name, const char* section, const char* text,
                                             int length, char* err);
/* 11: with QL_SYSCMD_OP_GET_HANDLE, the handle registered under `key`, or
 * null. Every other operation answers null. */
typedef void*(QL_STDCALL* QLSysCmdCommand)(int operation, const char* key);
/* 12: the value of `resultField` in the first record of `section` of table
 * `name` whose `keyField` equals `keyValue`; empty when there is none. */
typedef bool(QL_STDCALL* QLSysCmdLookupShared)(const char* name, const char* section, const char* keyField,
                                               const char* keyValue, const char* resultField, char** block,
                                               int* length, char* err);
/* 13: "Application.QLCom", "MainForm.Handle" ...; a null handle drops the key. */
typedef bool(QL_STDCALL* QLSysCmdRegisterHandle)(const char* key, void* handle, char* err);
/* 14: reads the installation configuration file (UTF-8, "[Group]" headers
 * and "Name=Value" lines) into session values "Group.Name" in GBK. A null
 * or empty path takes the default location (docs/system-command-library.md).
 * A missing or unreadable file fails and leaves the session unchanged. */
typedef bool(QL_STDCALL* QLSysCmdLoadInstallConfig)(const char* path, char* err);
/* 15: stores `dateTime` ("YYYY-MM-DD HH:MM:SS") as SrvDateTime and the
 * current tick count as SrvDateTimeTickCount in one step. */
typedef bool(QL_STDCALL* QLSysCmdSetServerTime)(const char* dateTime, char* err);
/* 16: an empty prefix drops every session value. */
typedef bool(QL_STDCALL* QLSysCmdClearValues)(const char* prefix, char* err);
/* 17 */
typedef bool(QL_STDCALL* QLSysCmdListValues)(const char* prefix, char** block, int* length, char* err);
/* 18 */
typedef bool(QL_STDCALL* QLSysCmdListTables)(char** block, int* length, char* err);
/* 19 */
typedef int(QL_STDCALL* QLSysCmdContractVersionFn)(void);

/* A host window's message procedure: called synchronously, on the calling
 * thread, for every message sent to `hwnd`. */
typedef intptr_t(QL_STDCALL* QLWindowProc)(void* context, void* hwnd, unsigned message, uintptr_t wParam,
                                           intptr_t lParam);
/* 20: a blocking send; 0 when no procedure is registered for `hwnd`. */
typedef intptr_t(QL_STDCALL* QLSysCmdSendMessage)(void* hwnd, unsigned message, uintptr_t wParam,
                                                  intptr_t lParam);
/* 21: a null `proc` removes the window's procedure. */
typedef bool(QL_STDCALL* QLSysCmdRegisterWindowProc)(void* hwnd, QLWindowProc proc, void* context, char* err);
/* 22: removes one session value; an absent key is a success. */
typedef bool(QL_STDCALL* QLSysCmdDeleteValue)(const char* key, char* err);

#ifdef __cplusplus
}
#endif
