#pragma once

#include "core/QLString.h"

// Encryption of the operator's ".Etxt" files with a password, through the
// crypto library's password entries (contracts/CryptContract.h, 5 and 6) on
// `cryptHandle`. A library without them raises TException("BLCPT01");
// a failure raises TException with the library's reason.
QLString EncryptWithPassword(void* cryptHandle, const QLString& password, const QLString& plain);
QLString DecryptWithPassword(void* cryptHandle, const QLString& password, const QLString& data);
