/*
 * Maps zh_TW to 950, en to 437 and any other language to 936, and sets that code page in two
 * environment variables and the process.
 */
#include "host/OperatorLanguage.h"

#include <cstdlib>

#include "core/SystemCodePage.h"

bool IsOperatorLanguage(const std::string& language) {
  return language == "zh_CN" || language == "zh_TW" || language == "en";
}

void SetOperatorLanguage(const std::string& language) {
  const char* codePage = language == "zh_TW" ? "950" : language == "en" ? "437" : "936";
  setenv("KV_CODEPAGE", codePage, 1);
  setenv("KV_CHARSET", codePage, 1);
  SetSystemCodePage(std::atoi(codePage));
}
