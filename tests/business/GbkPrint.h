/*
 * Gives gtest a PrintTo for QLString, so failures print the text converted from GBK to UTF-8, and
 * print escaped bytes when the conversion fails.
 */
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/CodePage.h"
#include "core/QLString.h"

// Failures show GBK texts readably.
inline void PrintTo(const QLString& text, std::ostream* os) {
  std::string utf8;
  if (ConvertCodePage(text, CodePage::Gbk, CodePage::Utf8, utf8))
    *os << '"' << utf8 << '"';
  else
    *os << ::testing::PrintToString(static_cast<const std::string&>(text));
}
