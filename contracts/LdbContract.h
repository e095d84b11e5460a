#pragma once

/*
 * The resource library ("Bin/libldb.so" under the installation path): texts
 * of message codes and windows in the operator's language, and the GB/Big5
 * conversions. Resolved by entry name. Every entry but FreeBuffer, UnLoad
 * and Thread_Exit returns 0 on success and non-zero on failure; a block it
 * hands out (`block`, `length`) is given back through FreeBuffer. Texts are
 * zero-terminated unless a length is passed; `charset` is a code page:
 * 936 simplified Chinese (GBK), 950 traditional Chinese (Big5), 437 English.
 *
 * This header is C, so a resource library written in C can include it.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* The kind of text GetString looks up: the words of a message code. */
#define QL_LDB_KIND_MESSAGE 5

/* Readies the library for an application; may be called again. */
typedef int (*QLLdbInit)(const char* appName, const char* installPath);
/* The words of message `text` (a code, optionally followed by two blanks,
 * ";" and parameters separated by " ;") in `charset`. `flag` non-zero asks
 * for the code to be put in front of the words ("BLCOM01 words"). Unknown
 * codes fail. */
typedef int (*QLLdbGetString)(const char* text, int length, int charset, int kind, unsigned char flag,
                              char** block, int* blockLength);
/* The translated texts of one window: record lines (body form) with the keys
 * "control", "property" and "content". A window without texts gives an
 * empty block and 0. */
typedef int (*QLLdbGetVCLString)(const char* formName, int charset, char** block, int* length);
/* A GBK text of the module mapped to `charset`: the table's own translation
 * where there is one, else fails. */
typedef int (*QLLdbGetMappedString)(const char* text, int length, int charset, char** block, int* blockLength);
/* Whole-text conversions; a byte sequence without equivalent fails. */
typedef int (*QLLdbConvert)(const char* text, int length, char** block, int* blockLength);
/* GetFieldDef, GetInterfaceDef, GetRequestDef, GetInterfaceFieldDef,
 * GetRequestInterfaceDef, GetFieldTransformDef: a named definition in the
 * line form of a packet. */
typedef int (*QLLdbGetDef)(const char* name, int charset, char** block, int* length);
typedef int (*QLLdbGetImage)(const char* name, char** block, int* length);
typedef int (*QLLdbUpdateResourceDB)(const char* path);
typedef int (*QLLdbGetLanguageName)(int charset, char** block, int* length);
typedef int (*QLLdbSetCurrentLanguage)(int charset);
/* "936 ;950 ;437": the code pages the library has texts for. */
typedef int (*QLLdbGetSupportedLanguages)(char** block, int* length);
typedef int (*QLLdbGetCurrentCharset)(int* charset);
typedef void (*QLLdbFreeBuffer)(char* block);
typedef int (*QLLdbUnLoad)(void);
typedef int (*QLLdbThreadExit)(void);

#ifdef __cplusplus
}
#endif
