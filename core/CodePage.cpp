#include "core/CodePage.h"

#include <iconv.h>
#include <opencc.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "core/TException.h"

namespace {

// glibc's iconv knows GBK both as "GBK" and "CP936"; the Windows name is
// preferred because it guarantees byte 0x80 as the euro sign, which the
// server's GBK texts may carry. "GBK" is the fallback for a libc without it.
const char* const kGbkNames[] = {"CP936", "GBK"};

const char* IconvName(CodePage codePage, int variant) {
  switch (codePage) {
    case CodePage::Gbk: return variant < 2 ? kGbkNames[variant] : nullptr;
    case CodePage::Big5: return variant == 0 ? "BIG5" : nullptr;
    case CodePage::Utf8: return variant == 0 ? "UTF-8" : nullptr;
  }
  return nullptr;
}

iconv_t OpenConverter(CodePage from, CodePage to) {
  for (int f = 0; IconvName(from, f) != nullptr; ++f) {
    for (int t = 0; IconvName(to, t) != nullptr; ++t) {
      iconv_t cd = iconv_open(IconvName(to, t), IconvName(from, f));
      if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
    }
  }
  return reinterpret_cast<iconv_t>(-1);
}

// An iconv descriptor keeps shift state and must not be shared between
// threads, so every thread keeps its own, opened on first use and closed
// when the thread ends.
class ThreadConverters {
 public:
  ThreadConverters() = default;
  ThreadConverters(const ThreadConverters&) = delete;
  ThreadConverters& operator=(const ThreadConverters&) = delete;
  ~ThreadConverters() {
    for (auto& entry : converters_) iconv_close(entry.second);
  }

  // (iconv_t)-1 when the C library cannot convert between the two.
  iconv_t Get(CodePage from, CodePage to) {
    auto key = std::make_pair(from, to);
    auto it = converters_.find(key);
    if (it != converters_.end()) return it->second;
    iconv_t cd = OpenConverter(from, to);
    if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
    converters_.emplace(key, cd);
    return cd;
  }

 private:
  std::map<std::pair<CodePage, CodePage>, iconv_t> converters_;
};

ThreadConverters& Converters() {
  thread_local ThreadConverters converters;
  return converters;
}

std::string InvalidText(CodePage from, size_t offset) {
  return std::string("invalid ") + CodePageName(from) + " text at byte " + std::to_string(offset);
}

std::string NoEquivalentText(CodePage from, CodePage to, size_t offset) {
  return std::string(CodePageName(from)) + " text at byte " + std::to_string(offset) + " has no " +
         CodePageName(to) + " equivalent";
}

// Whether the `length` bytes at `text` form one valid sequence in `from`:
// used to tell an invalid input from a character the target lacks.
// Decoding into UTF-32 cannot fail for lack of an equivalent.
bool DecodesCleanly(std::string_view text, CodePage from) {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  for (int f = 0; IconvName(from, f) != nullptr && cd == reinterpret_cast<iconv_t>(-1); ++f) {
    cd = iconv_open("UTF-32LE", IconvName(from, f));
  }
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char buffer[64];
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPtr = buffer;
  size_t outLeft = sizeof buffer;
  size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  return rc != static_cast<size_t>(-1) && inLeft == 0;
}

// Length of the sequence starting at `text` in `from`, as far as needed to
// test it on its own: one byte for ASCII, else up to four (UTF-8) or two.
size_t SequenceLength(std::string_view text, CodePage from) {
  auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 1;
  if (from == CodePage::Utf8) {
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
  } else if (lead >= 0x81 && lead != 0xFF) {
    length = 2;
  }
  return std::min(length, text.size());
}

}  // namespace

const char* CodePageName(CodePage codePage) {
  switch (codePage) {
    case CodePage::Gbk: return "GBK";
    case CodePage::Big5: return "Big5";
    case CodePage::Utf8: return "UTF-8";
  }
  return "unknown code page";
}

bool ConvertCodePage(std::string_view text, CodePage from, CodePage to, std::string& out, std::string& error) {
  if (text.empty()) {
    out.clear();
    return true;
  }
  iconv_t cd = Converters().Get(from, to);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = std::string("no conversion from ") + CodePageName(from) + " to " + CodePageName(to);
    return false;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state

  // GBK and Big5 characters grow to at most three UTF-8 bytes for two; the
  // other directions shrink or stay the same.
  std::string result(text.size() * 3 / 2 + 16, '\0');
  char* in = const_cast<char*>(text.data());  // iconv's signature; it does not write
  size_t inLeft = text.size();
  size_t produced = 0;
  for (;;) {
    char* outPtr = result.data() + produced;
    size_t outLeft = result.size() - produced;
    size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    produced = result.size() - outLeft;
    if (rc != static_cast<size_t>(-1)) {
      // Flush any pending state; none of these code pages has one, but a
      // stateful converter would need it.
      outPtr = result.data() + produced;
      outLeft = result.size() - produced;
      if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        error = std::string("cannot finish ") + CodePageName(to) + " text";
        return false;
      }
      produced = result.size() - outLeft;
      break;
    }
    if (errno == E2BIG) {
      result.resize(result.size() * 2);
      continue;
    }
    size_t offset = text.size() - inLeft;
    if (errno == EINVAL) {
      // A sequence cut off by the end of the text, such as a lone lead byte.
      error = InvalidText(from, offset);
    } else if (errno == EILSEQ) {
      std::string_view rest = text.substr(offset);
      if (DecodesCleanly(rest.substr(0, SequenceLength(rest, from)), from)) {
        error = NoEquivalentText(from, to, offset);
      } else {
        error = InvalidText(from, offset);
      }
    } else {
      error = std::string("conversion from ") + CodePageName(from) + " to " + CodePageName(to) + " failed";
    }
    return false;
  }
  result.resize(produced);
  out = std::move(result);
  return true;
}

namespace {

// For each lead byte from 0x80 and each following byte: whether the two
// bytes convert cleanly. Both code pages are stateless and take bytes below
// 0x80 one by one, so a text is valid when every such pair from a character
// boundary is; anything the table does not settle goes to the converter.
class TPairTable {
 public:
  explicit TPairTable(CodePage codePage) : valid_(128 * 256) {
    std::string out;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead)
      for (unsigned trail = 0; trail <= 0xFF; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        valid_[(lead - 0x80) * 256 + trail] = ConvertCodePage(std::string_view(pair, 2), codePage, CodePage::Utf8, out);
      }
  }
  bool Valid(unsigned char lead, unsigned char trail) const { return valid_[(lead - 0x80u) * 256u + trail]; }

 private:
  std::vector<bool> valid_;
};

const TPairTable* PairTable(CodePage codePage) {
  if (codePage == CodePage::Gbk) {
    static const TPairTable gbk(CodePage::Gbk);
    return &gbk;
  }
  if (codePage == CodePage::Big5) {
    static const TPairTable big5(CodePage::Big5);
    return &big5;
  }
  return nullptr;
}

bool AllAscii(const char* p, size_t n) {
  uint64_t bits = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    bits |= word;
  }
  for (; i < n; ++i) bits |= static_cast<unsigned char>(p[i]);
  return (bits & 0x8080808080808080ULL) == 0;
}

}  // namespace

bool IsValidText(std::string_view text, CodePage codePage) {
  const TPairTable* table = PairTable(codePage);
  std::string unused;
  if (table == nullptr) return ConvertCodePage(text, codePage, CodePage::Utf8, unused);
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Runs of ASCII are skipped eight bytes at a time.
    if (i + 8 <= n && AllAscii(text.data() + i, 8)) {
      i += 8;
      continue;
    }
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (i + 1 < n && table->Valid(b, static_cast<unsigned char>(text[i + 1]))) {
      i += 2;
      continue;
    }
    return ConvertCodePage(text, codePage, CodePage::Utf8, unused);
  }
  return true;
}

bool ConvertCodePage(std::string_view text, CodePage from, CodePage to, std::string& out) {
  std::string error;
  return ConvertCodePage(text, from, to, out, error);
}

namespace {

QLString ConvertOrThrow(std::string_view text, CodePage from, CodePage to) {
  std::string out;
  std::string error;
  if (!ConvertCodePage(text, from, to, out, error)) throw TException(QLString(error));
  return QLString(std::move(out));
}

}  // namespace

QLString GbkToUtf8(std::string_view text) { return ConvertOrThrow(text, CodePage::Gbk, CodePage::Utf8); }
QLString Utf8ToGbk(std::string_view text) { return ConvertOrThrow(text, CodePage::Utf8, CodePage::Gbk); }
QLString GbkToBig5(std::string_view text) { return ConvertOrThrow(text, CodePage::Gbk, CodePage::Big5); }
QLString Big5ToGbk(std::string_view text) { return ConvertOrThrow(text, CodePage::Big5, CodePage::Gbk); }

namespace {

// OpenCC's converter is opened once per process; its conversion keeps no
// state between calls, but the library does not promise that, so calls are
// serialised (a reply is converted in well under a millisecond per
// kilobyte). Null when the tables are not installed: every simplified
// character then takes the "?" of a character without a Big5 form.
class TSimplifiedToTraditional {
 public:
  TSimplifiedToTraditional() : converter_(opencc_open("s2tw.json")) {}
  TSimplifiedToTraditional(const TSimplifiedToTraditional&) = delete;
  TSimplifiedToTraditional& operator=(const TSimplifiedToTraditional&) = delete;
  ~TSimplifiedToTraditional() {
    if (Usable()) opencc_close(converter_);
  }

  // `utf8` with simplified characters replaced; unchanged when OpenCC
  // is missing or fails.
  std::string Convert(const std::string& utf8) {
    if (!Usable() || utf8.empty()) return utf8;
    std::lock_guard<std::mutex> lock(mutex_);
    char* converted = opencc_convert_utf8(converter_, utf8.data(), utf8.size());
    if (converted == nullptr) return utf8;
    std::string result(converted);
    opencc_convert_utf8_free(converted);
    return result;
  }

 private:
  bool Usable() const { return converter_ != reinterpret_cast<opencc_t>(-1) && converter_ != nullptr; }

  opencc_t converter_;
  std::mutex mutex_;
};

TSimplifiedToTraditional& SimplifiedToTraditional() {
  static TSimplifiedToTraditional converter;
  return converter;
}

// UTF-8 into Big5, a character without a Big5 form as "?". `utf8` is valid
// UTF-8 (it came out of iconv and OpenCC).
std::string Utf8ToBig5WithFallback(const std::string& utf8) {
  std::string whole;
  if (ConvertCodePage(utf8, CodePage::Utf8, CodePage::Big5, whole)) return whole;
  std::string out;
  out.reserve(utf8.size());
  std::string one;
  for (size_t i = 0; i < utf8.size();) {
    size_t length = SequenceLength(std::string_view(utf8).substr(i), CodePage::Utf8);
    if (ConvertCodePage(std::string_view(utf8).substr(i, length), CodePage::Utf8, CodePage::Big5, one))
      out += one;
    else
      out += '?';
    i += length;
  }
  return out;
}

}  // namespace

bool GbkToTraditionalBig5(std::string_view text, std::string& out, std::string& error) {
  std::string utf8;
  if (!ConvertCodePage(text, CodePage::Gbk, CodePage::Utf8, utf8, error)) return false;
  out = Utf8ToBig5WithFallback(SimplifiedToTraditional().Convert(utf8));
  return true;
}
