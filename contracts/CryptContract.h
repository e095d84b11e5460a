#pragma once

/*
 * The crypto and property library ("Application.QLCrypt"), resolved by
 * ordinal through QLEntry. It encrypts and decrypts whole texts with a key
 * derived from the installation's password (a setting of the library, never
 * part of the module). Installation property files ("SysProp") and the
 * module's own data files are told apart, so one cannot be passed off as
 * the other.
 *
 * Rules as for every service library: `err` is a zero-filled 256-byte
 * buffer that receives the reason of a false result; blocks handed out are
 * given back through ordinal 4.
 *
 * This header is C, so a library written in C can include it.
 */

#include <stdbool.h>

#include "core/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

enum QLCryptOrdinal {
  kCryptInit = 1,           /* ready the key of an application */
  kCryptEncrypt = 2,        /* a data file of the module */
  kCryptDecrypt = 3,
  kCryptFreeBlock = 4,
  kCryptEncryptWithPassword = 5,  /* a file the operator protects with a password */
  kCryptDecryptWithPassword = 6,
  kCryptDecryptProp = 29,   /* an installation property file */
  kCryptEncryptProp = 30,   /* for installers */
};

/* 1: reads the password setting of `appName`; may be called again. */
typedef bool(QL_STDCALL* QLCryptInit)(const char* appName, char* err);
/* 2, 3, 29, 30: the whole of `data` in, the whole result out. Decryption
 * fails for a file that was changed, cut short, made with another password
 * or made for the other purpose. */
typedef bool(QL_STDCALL* QLCryptTransform)(const char* data, int length, char** block, int* blockLength,
                                           char* err);
/* 4 */
typedef void(QL_STDCALL* QLCryptFreeBlock)(char* block);
/* 5, 6: as 2 and 3, but the key is derived from `password` (`passwordLength`
 * bytes) instead of the installation's, so the file opens wherever the
 * password is known. Decryption fails for a wrong password. */
typedef bool(QL_STDCALL* QLCryptPasswordTransform)(const char* password, int passwordLength, const char* data,
                                                   int length, char** block, int* blockLength, char* err);

#ifdef __cplusplus
}
#endif
