#pragma once

/*
 * The file manager library ("Application.FileManage"): batch files in the
 * spreadsheet formats, read and written through the spreadsheet library
 * ("Application.QLExcel") whose handle the module hands over. Resolved by
 * entry name.
 *
 * A format name ("PAYLIST", "INNER_PAYLIST" ...) selects a column layout.
 * A layout is the line form of one packet section named after the format
 * (core/QLIniPlus.h), GBK, one record per column in column order:
 *     [PAYLIST]
 *     SHEET=批量支付
 *     FIELD=REFNBR ;CAPTION=业务参考号 ;WIDTH=20
 * `SHEET` names the sheet that holds the rows; `FIELD` is the record key of
 * the column, `CAPTION` the text of its heading, `WIDTH` its width in
 * characters, `TYPE=AMOUNT` marks a column of amounts (written to .xls and
 * .xlsx as numbers shown with two decimals; other cells are text, so that
 * account numbers and codes keep their leading zeros). The library knows the layouts of its own formats; SetFormat
 * replaces one (the installation's "FILEMANAGE.INI" definitions) or adds a
 * new one.
 *
 * A workbook of a format holds the rows on its data sheet under one heading
 * row (a column is found by its caption or by its field name, so columns
 * may be moved or left out), and the file header record on a hidden sheet
 * "HEADER" as rows of key and value.
 *
 * Records cross the entries as the XML form of a packet (QLIniPlus), GBK:
 * section "FILEHEAD" holds the header record, section "FILEDATA" one record
 * per data row in file order. A heading that names no column of the layout
 * is not read; LoadExcelFile lists such headings with their cells in the
 * header field "IGNORED" (KV_FM_IGNORED_HEADINGS), so that the caller can
 * tell the operator what was left out.
 *
 * As for every service library: `err` is a zero-filled 256-byte buffer that
 * receives the reason of a false result; blocks handed out are given back
 * through ReleaseBuffer.
 *
 * This header is C, so a library written in C can include it.
 */

#include <stdbool.h>

#include "core/Export.h"

/* The header field that lists the headings a load did not read. */
#define KV_FM_IGNORED_HEADINGS "IGNORED"

#ifdef __cplusplus
extern "C" {
#endif

/* Readies the library with the spreadsheet library's handle; false when
 * that library lacks an entry the file manager needs. */
typedef bool(QL_STDCALL* QLFmInitDll)(void* excelHandle, char* err);
/* With a non-empty `layout`: makes it the layout of `formatName` for as
 * long as the library stays loaded. Then, in either case, hands out the
 * layout in effect for the format (false for a format without one, or a
 * layout without columns). */
typedef bool(QL_STDCALL* QLFmSetFormat)(const char* formatName, const char* layout, int layoutLength, char** block,
                                        int* blockLength, char* err);
/* Reads the workbook `fileName` (".xls" or ".xlsx") of format `formatName`. */
typedef bool(QL_STDCALL* QLFmLoadExcelFile)(const char* fileName, const char* formatName, char** block,
                                            int* blockLength, char* err);
/* Writes the packet `data` as a workbook of format `formatName`; the file
 * name's extension chooses ".xls" or ".xlsx". An existing file is replaced
 * only once the new one is complete. */
typedef bool(QL_STDCALL* QLFmSaveExcelFile)(const char* fileName, const char* formatName, const char* data,
                                            int length, char* err);
typedef void(QL_STDCALL* QLFmReleaseBuffer)(char* block);

#ifdef __cplusplus
}
#endif
