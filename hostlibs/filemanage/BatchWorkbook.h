#pragma once

#include "core/QLPropertyVector.h"
#include "hostlibs/excel/Workbook.h"
#include "hostlibs/filemanage/FormatLayout.h"

// The name of the hidden sheet that holds the file header record.
inline constexpr const char* kHeaderSheet = "HEADER";

// A batch file as a workbook: the data sheet (the layout's sheet) with the
// captions in its first row and one row per record, fields in column order;
// then the hidden header sheet with one row of key and value per header
// field. Keys a record has beyond the layout are not written.
TWorkbook BuildBatchWorkbook(const TFormatLayout& layout, const QLProperty& header, const QLPropertyVector& records);

// The header and records of a batch workbook. The data sheet is the one
// named as the layout's sheet, or else the first sheet other than the
// header sheet. Its first non-empty row is the heading row: each of its
// cells is matched to a column of the layout by caption or field name;
// cells that match none are not read and are listed, with their cells, in
// the header field KV_FM_IGNORED_HEADINGS. Every later row with some text in a
// matched column becomes a record holding the matched columns; rows that
// are empty there are skipped. An amount column's plain numbers get their
// two decimals back ("12" -> "12.00"). The header record is read from the header
// sheet (empty when there is none).
//
// Throws std::runtime_error when the workbook has no data sheet or its
// heading row names no column of the layout.
// The workbook is taken over: its cells move into the records.
void ReadBatchWorkbook(TWorkbook book, const TFormatLayout& layout, QLProperty& header, QLPropertyVector& records);
