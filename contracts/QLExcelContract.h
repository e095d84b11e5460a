#pragma once

/*
 * The spreadsheet library ("Application.QLExcel"): reads and writes whole
 * workbooks of text cells in the 97-2003 format (".xls") and the Office
 * Open XML format (".xlsx"), chosen by the file name's extension (any case).
 * The file manager library is its one caller; the module only hands its
 * handle on. Resolved by entry name.
 *
 * Workbooks travel as a block (hostlibs/excel/WorkbookBlock.h) whose texts
 * are GBK. A cell text that GBK cannot hold fails the read with its cell
 * named; nothing is replaced or dropped.
 *
 * As for every service library: `err` is a zero-filled 256-byte buffer that
 * receives the reason of a false result; blocks handed out are given back
 * through QLExcelFree.
 *
 * This header is C, so a library written in C can include it.
 */

#include <stdbool.h>

#include "core/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The whole workbook of `fileName` into `*block`. */
typedef bool(QL_STDCALL* QLExcelReadFn)(const char* fileName, char** block, int* blockLength, char* err);
/* Writes the workbook `block` to `fileName`, replacing the file only once
 * the new one is complete: a failed write leaves an existing file as it was. */
typedef bool(QL_STDCALL* QLExcelWriteFn)(const char* fileName, const char* block, int blockLength, char* err);
typedef void(QL_STDCALL* QLExcelFreeFn)(char* block);

#define QL_EXCEL_READ "QLExcelRead"
#define QL_EXCEL_WRITE "QLExcelWrite"
#define QL_EXCEL_FREE "QLExcelFree"

#ifdef __cplusplus
}
#endif
