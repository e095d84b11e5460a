/*
 * Wraps the resource library's text calls. Each call receives a library-allocated block through
 * out-parameters, copies it into a QLString and frees it by way of TakeBlock's guard. The return
 * code then decides between the copied text and a fallback. Most translations ask
 * GetCurrentCharset first, which raises when the library cannot answer. The conversion calls and
 * GetImage do not ask for it.
 */
#include "comm/ResourceText.h"

#include "core/TException.h"
#include "session/DLLWrapper.h"

namespace {

// Copies a block of the library and gives it back, even when copying fails.
QLString TakeBlock(char* block, int length) {
  // The guard frees the block when the function returns, including when the copy raises.
  struct Release {
    char* block;
    ~Release() {
      if (block != nullptr) LDBFreeBuffer(block);
    }
  } release{block};
  // A null block or non-positive length gives empty text; a non-null block is still freed.
  if (block == nullptr || length <= 0) return QLString();
  return QLString(block, static_cast<size_t>(length));
}

using Converter = int (*)(const char*, int, char**, int*);

QLString Convert(Converter convert, const QLString& text) {
  char* block = nullptr;
  int length = 0;
  int result;
  try {
    result = convert(text.c_str(), text.Length(), &block, &length);
  } catch (const TException&) {
    return QLString();
  }
  QLString out = TakeBlock(block, length);
  // The block is copied and freed even when the call failed; only its result is discarded.
  return result == 0 ? out : QLString();
}

}  // namespace

int GetCurrentCharset() {
  int charset = 0;
  int result;
  try {
    result = LDBGetCurrentCharset(&charset);
  } catch (const TException&) {
    throw TException("Get current charset failed.");
  }
  if (result != 0) throw TException("Get current charset failed.");
  return charset;
}

QLString GetMessageText(const QLString& text, unsigned char flag) {
  // Only seven-byte codes, or codes with a blank as the eighth byte, are looked up: "BLAPI06" and
  // "APCHK01  ;Amount" are, "Hello world" is not.
  if (text.Length() < 7 || (text.Length() > 7 && text[7] != ' ')) return text;
  const int charset = GetCurrentCharset();
  char* block = nullptr;
  int length = 0;
  int result = LDBGetString(text.c_str(), text.Length(), charset, 5, flag, &block, &length);
  QLString words = TakeBlock(block, length);
  // An unknown code or an empty translation returns the code unchanged.
  if (result != 0 || words.empty()) return text;
  return words;
}

QLString MessageWords(const QLString& text) {
  try {
    return GetMessageText(text);
  } catch (const TException&) {
    return text;  // no resource library: the code itself is better than nothing
  }
}

QLString GetMappedString(const QLString& text) {
  const int charset = GetCurrentCharset();
  // Texts are kept in GBK, so 936 needs no mapping and no library call.
  if (charset == kCharsetGbk) return text;
  char* block = nullptr;
  int length = 0;
  int result = LDBGetMappedString(text.c_str(), text.Length(), charset, &block, &length);
  QLString mapped = TakeBlock(block, length);
  if (result == 0) return mapped;
  // With no mapping under 950, the text is converted to Big5; an unconvertible text comes back
  // empty.
  return charset == kCharsetBig5 ? GB2Big5(text) : text;
}

QLString GB2Big5(const QLString& text) {
  return Convert(&LDBGB2Big5, text);
}

QLString Big52GB(const QLString& text) {
  return Convert(&LDBBig52GB, text);
}

QLPropertyVector GetVCLString(const QLString& formName) {
  const int charset = GetCurrentCharset();
  char* block = nullptr;
  int length = 0;
  int result = LDBGetVCLString(formName.c_str(), charset, &block, &length);
  QLString body = TakeBlock(block, length);
  QLPropertyVector records;
  // A failed call gives no records, even when the library returned a block.
  if (result == 0) records.FromString(body);
  return records;
}

bool GetImage(const QLString& name, QLString& content) {
  char* block = nullptr;
  int length = 0;
  int result = LDBGetImage(name.c_str(), &block, &length);
  QLString image = TakeBlock(block, length);
  // On failure content is left as it was; the block has already been freed.
  if (result != 0) return false;
  content = std::move(image);
  return true;
}
