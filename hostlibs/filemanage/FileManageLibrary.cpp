// The reference file manager library: the entries of
// contracts/FileManageContract.h over the spreadsheet library whose handle
// InitDll receives. Built as libFileManage.so.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>

#include "contracts/FileManageContract.h"
#include "contracts/QLExcelContract.h"
#include "core/QLIniPlus.h"
#include "hostlibs/LibraryBlock.h"
#include "hostlibs/excel/WorkbookBlock.h"
#include "hostlibs/filemanage/BatchWorkbook.h"
#include "hostlibs/filemanage/FormatLayout.h"
#include "platform/Library.h"

namespace {

// Every err buffer written here, including the excelErr buffers below, is taken to hold this many
// bytes; snprintf cuts longer text to 255 characters plus the terminator.
constexpr int kErrorSize = 256;
// Section names of the XML packet: the header as a one-record vector, and the records.
constexpr const char* kHeadSection = "FILEHEAD";
constexpr const char* kDataSection = "FILEDATA";

void SetError(char* err, const std::string& text) {
  if (err != nullptr) std::snprintf(err, kErrorSize, "%s", text.c_str());
}

// The spreadsheet library's read, write and free entries, resolved by InitDll.
struct TExcelEntries {
  QLExcelReadFn Read = nullptr;
  QLExcelWriteFn Write = nullptr;
  QLExcelFreeFn Free = nullptr;
};

std::mutex& EntriesMutex() {
  static std::mutex mutex;
  return mutex;
}

TExcelEntries& Entries() {
  static TExcelEntries entries;
  return entries;
}

// Returns a copy taken under the lock, so a later InitDll cannot change entries during a call; a
// null Read means InitDll has not yet succeeded.
TExcelEntries CurrentEntries() {
  std::lock_guard<std::mutex> lock(EntriesMutex());
  if (Entries().Read == nullptr) throw std::runtime_error("the file manager library was not started (InitDll)");
  return Entries();
}

// Shared by all entries: starts with the built-in layouts, and SetFormat adds or replaces layouts
// in it.
TFormatRegistry& Formats() {
  static TFormatRegistry formats;
  return formats;
}

// A null name gets the same error as an unknown one; the caller gets its own copy of the layout.
TFormatLayout Layout(const char* formatName) {
  TFormatLayout layout;
  if (formatName == nullptr || !Formats().Find(formatName, layout))
    throw std::runtime_error(std::string("unknown file format ") + (formatName ? formatName : ""));
  return layout;
}

// Any result other than Done becomes an exception with HandOutFailure's text; it returns true so a
// body can end with it.
bool HandOut(const std::string& data, char** block, int* blockLength) {
  THandOutResult result = HandOutBlock(data, block, blockLength);
  if (result != THandOutResult::Done) throw std::runtime_error(HandOutFailure(result));
  return true;
}

// Runs an entry's body, turning every failure into a false result.
template <typename Fn>
bool Guarded(char* err, Fn body) {
  // Only exceptions derived from std::exception are turned into false with their text in err.
  try {
    return body();
  } catch (const std::exception& e) {
    SetError(err, e.what());
    return false;
  }
}

}  // namespace

extern "C" KV_EXPORT bool QL_STDCALL InitDll(void* excelHandle, char* err) {
  TExcelEntries entries;
  entries.Read = reinterpret_cast<QLExcelReadFn>(GetProcAddressByName(excelHandle, QL_EXCEL_READ));
  entries.Write = reinterpret_cast<QLExcelWriteFn>(GetProcAddressByName(excelHandle, QL_EXCEL_WRITE));
  entries.Free = reinterpret_cast<QLExcelFreeFn>(GetProcAddressByName(excelHandle, QL_EXCEL_FREE));
  // All three entries must resolve; otherwise the entries stored earlier stay in place.
  if (entries.Read == nullptr || entries.Write == nullptr || entries.Free == nullptr) {
    SetError(err, "the spreadsheet library lacks its entries");
    return false;
  }
  // The lookups run outside the lock, and the whole set is stored in one step.
  std::lock_guard<std::mutex> lock(EntriesMutex());
  Entries() = entries;
  return true;
}

extern "C" KV_EXPORT bool QL_STDCALL SetFormat(const char* formatName, const char* layout, int layoutLength,
                                              char** block, int* blockLength, char* err) {
  if (formatName == nullptr || block == nullptr || blockLength == nullptr || layoutLength < 0) {
    SetError(err, "bad arguments");
    return false;
  }
  *block = nullptr;
  *blockLength = 0;
  return Guarded(err, [&] {
    // A null or empty layout sets nothing, so the call only hands out the current layout text.
    if (layout != nullptr && layoutLength > 0) {
      TFormatLayout parsed;
      if (!ParseFormatLayout(formatName, QLString(layout, static_cast<size_t>(layoutLength)), parsed))
        throw std::runtime_error(std::string("the layout names no column of format ") + formatName);
      Formats().Set(parsed);
    }
    // Hands out the layout as it stands after any Set, in ToText's form.
    return HandOut(Layout(formatName).ToText(), block, blockLength);
  });
}

extern "C" KV_EXPORT bool QL_STDCALL LoadExcelFile(const char* fileName, const char* formatName, char** block,
                                                  int* blockLength, char* err) {
  if (fileName == nullptr || block == nullptr || blockLength == nullptr) {
    SetError(err, "bad arguments");
    return false;
  }
  *block = nullptr;
  *blockLength = 0;
  return Guarded(err, [&] {
    TFormatLayout layout = Layout(formatName);
    TExcelEntries excel = CurrentEntries();
    char* data = nullptr;
    int length = 0;
    char excelErr[kErrorSize] = {};
    bool ok = excel.Read(fileName, &data, &length, excelErr);
    // The workbook is decoded straight from the library's block.
    TWorkbook book;
    // If decoding throws, the library's block is freed before the exception goes on.
    try {
      if (ok && data != nullptr) book = DecodeWorkbook(std::string_view(data, static_cast<size_t>(length)));
    } catch (...) {
      excel.Free(data);
      throw;
    }
    // The block is freed whether the read succeeded or not, before its error is thrown.
    if (data != nullptr) excel.Free(data);
    if (!ok) throw std::runtime_error(excelErr[0] ? excelErr : "the spreadsheet library failed");
    if (data == nullptr) book = DecodeWorkbook(std::string_view());

    QLProperty header;
    QLPropertyVector records;
    ReadBatchWorkbook(std::move(book), layout, header, records);
    QLIniPlus packet;
    // The header goes out as a one-record vector in FILEHEAD, and the records in FILEDATA.
    packet[kHeadSection] = QLPropertyVector{header};
    packet[kDataSection] = std::move(records);
    return HandOut(packet.ToXml(), block, blockLength);
  });
}

extern "C" KV_EXPORT bool QL_STDCALL SaveExcelFile(const char* fileName, const char* formatName, const char* data,
                                                  int length, char* err) {
  if (fileName == nullptr || (data == nullptr && length > 0) || length < 0) {
    SetError(err, "bad arguments");
    return false;
  }
  return Guarded(err, [&] {
    TFormatLayout layout = Layout(formatName);
    TExcelEntries excel = CurrentEntries();
    QLIniPlus packet;
    // Null data is allowed only with length 0, and then an empty text is parsed.
    packet.FromXml(std::string_view(data ? data : "", static_cast<size_t>(length)));
    QLProperty header;
    packet.GetRecord(kHeadSection, 0, header);
    // Without a FILEDATA section there are no records, so the data sheet holds only the heading
    // row.
    auto data = packet.find(kDataSection);
    std::string book =
        EncodeWorkbook(BuildBatchWorkbook(layout, header, data != packet.end() ? data->second : QLPropertyVector()));
    char excelErr[kErrorSize] = {};
    if (!excel.Write(fileName, book.data(), static_cast<int>(book.size()), excelErr))
      throw std::runtime_error(excelErr[0] ? excelErr : "the spreadsheet library failed");
    return true;
  });
}

// std::free accepts a null block and does nothing with it.
extern "C" KV_EXPORT void QL_STDCALL ReleaseBuffer(char* block) { std::free(block); }
