// The reference spreadsheet library: the entries of
// contracts/QLExcelContract.h. Built as libQLExcel.so.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "contracts/QLExcelContract.h"
#include "hostlibs/LibraryBlock.h"
#include "hostlibs/excel/Spreadsheet.h"
#include "hostlibs/excel/WorkbookBlock.h"

namespace {

// Every err buffer is taken to hold this many bytes; snprintf cuts longer messages and always ends
// them with a terminator.
constexpr int kErrorSize = 256;

void SetError(char* err, const std::string& text) {
  if (err != nullptr) std::snprintf(err, kErrorSize, "%s", text.c_str());
}

}  // namespace

extern "C" KV_EXPORT bool QL_STDCALL QLExcelRead(const char* fileName, char** block, int* blockLength, char* err) {
  if (fileName == nullptr || block == nullptr || blockLength == nullptr) {
    SetError(err, "bad arguments");
    return false;
  }
  *block = nullptr;
  *blockLength = 0;
  try {
    // The file is read by its content and converted to GBK, and the result is encoded into the
    // block form before it is handed to the caller.
    THandOutResult result = HandOutBlock(EncodeWorkbook(ReadSpreadsheetGbk(fileName)), block, blockLength);
    if (result != THandOutResult::Done) throw std::runtime_error(HandOutFailure(result));
    return true;
  } catch (const std::exception& e) {
    SetError(err, e.what());
    return false;
  }
}

extern "C" KV_EXPORT bool QL_STDCALL QLExcelWrite(const char* fileName, const char* block, int blockLength, char* err) {
  // A null block is accepted only with length 0; it is then read as an empty view, which
  // DecodeWorkbook rejects as too short.
  if (fileName == nullptr || (block == nullptr && blockLength > 0) || blockLength < 0) {
    SetError(err, "bad arguments");
    return false;
  }
  try {
    WriteSpreadsheetGbk(fileName, DecodeWorkbook(std::string_view(block ? block : "", static_cast<size_t>(blockLength))));
    return true;
  } catch (const std::exception& e) {
    SetError(err, e.what());
    return false;
  }
}

// Releases with free, so a block passed here must come from the C allocator.
extern "C" KV_EXPORT void QL_STDCALL QLExcelFree(char* block) { std::free(block); }
