#pragma once

// The communication library (libQLCom.so) loaded as a host loads it, with
// its entries taken through QLEntry, and a settings environment of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "contracts/QLComContract.h"
#include "platform/Library.h"
#include "tests/support/TempDir.h"

struct QLComLibrary {
  QLComLibrary() {
    std::string error;
    handle = LoadLibraryFile(KV_QLCOM_LIBRARY, error);
    EXPECT_NE(handle, nullptr) << error;
    initCom = reinterpret_cast<QLComInitComFn>(GetProcAddressByOrdinal(handle, kQLComInitCom));
    release = reinterpret_cast<QLComReleaseFn>(GetProcAddressByOrdinal(handle, kQLComRelease));
    commString = reinterpret_cast<QLComExchangeFn>(GetProcAddressByOrdinal(handle, kQLComCommString));
    freeBlock = reinterpret_cast<QLComFreeBlockFn>(GetProcAddressByOrdinal(handle, kQLComFreeBlock));
    commLogin = reinterpret_cast<QLComExchangeFn>(GetProcAddressByOrdinal(handle, kQLComCommLogin));
    commLogoff = reinterpret_cast<QLComExchangeFn>(GetProcAddressByOrdinal(handle, kQLComCommLogoff));
    uploadAttachFile =
        reinterpret_cast<QLComUploadAttachFileFn>(GetProcAddressByOrdinal(handle, kQLComUploadAttachFile));
    requestExt = reinterpret_cast<QLComRequestExtFn>(GetProcAddressByOrdinal(handle, kQLComRequestExt));
    getComInfo = reinterpret_cast<QLComGetComInfoFn>(GetProcAddressByOrdinal(handle, kQLComGetComInfo));
    testCom = reinterpret_cast<QLComTestComFn>(GetProcAddressByOrdinal(handle, kQLComTestCom));
  }
  ~QLComLibrary() { FreeLibraryHandle(handle); }

  // InitCom with `settings`, forgetting any session; the error text on failure.
  std::string Init(const std::string& settings) {
    char error[kQLComErrorTextSize] = {};
    return initCom(nullptr, true, settings.c_str(), error) ? std::string() : std::string(error);
  }

  struct Result {
    bool ok = false;
    std::string reply, error;
  };
  Result Call(QLComExchangeFn entry, const std::string& code, const std::string& request) {
    Result r;
    char error[kQLComErrorTextSize] = {};
    char* reply = nullptr;
    int length = 0;
    r.ok = entry(code.c_str(), request.c_str(), kQLComExchangeMode, &reply, &length, error);
    if (reply != nullptr) {
      r.reply.assign(reply, static_cast<size_t>(length));
      freeBlock(reply);
    }
    r.error = error;
    return r;
  }
  Result Send(const std::string& code, const std::string& request) { return Call(commString, code, request); }

  std::string Info() {
    char buffer[kQLComInfoSize] = {};
    getComInfo(buffer);
    return buffer;
  }

  void* handle = nullptr;
  QLComInitComFn initCom = nullptr;
  QLComReleaseFn release = nullptr;
  QLComExchangeFn commString = nullptr;
  QLComFreeBlockFn freeBlock = nullptr;
  QLComExchangeFn commLogin = nullptr;
  QLComExchangeFn commLogoff = nullptr;
  QLComUploadAttachFileFn uploadAttachFile = nullptr;
  QLComRequestExtFn requestExt = nullptr;
  QLComGetComInfoFn getComInfo = nullptr;
  QLComTestComFn testCom = nullptr;
};

// Keeps the user's own settings file and environment out of the tests.
inline void IsolateCommSettings() {
  for (const char* name : {"KV_COMM_CONFIG", "KV_COMM_URL", "KV_COMM_CONNECT_TIMEOUT_MS", "KV_COMM_READ_TIMEOUT_MS",
                           "KV_COMM_RETRIES", "KV_COMM_CA_FILE"})
    unsetenv(name);
  // One settings home per test program: programs running side by side
  // must not read each other's settings files.
  static const kvtest::TTempDir home("kv-comm-home");
  setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
}
