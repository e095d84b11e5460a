#pragma once

/*
 * The print library ("Application.QLPrint"): overprints bank vouchers on the
 * banks' pre-printed forms. Resolved by entry name; a library that lacks one
 * of the entries below is not usable ("BLPRT01").
 *
 * Layouts. A voucher section ("AP_CHECKBILL", "AP_TTBILL", "AP_DDBILL",
 * "AP_INCOMEBILL", "AP_INCOMEBIG", "AP_DJPZ") is one file of the
 * installation, "<SECTION>.ini" in the layout folder (UTF-8, line form of a
 * packet, core/QLIniPlus.h). Each packet section of the file is one layout,
 * named by its key ("QOR_CHECK"); its records:
 *     DESCRIPT=启明银行转账支票 ;WIDTH=210 ;HEIGHT=95
 *     FIELD=TRSAMT2 ;X=20 ;Y=31 ;W=120 ;H=7 ;FONT=WenQuanYi Micro Hei ;SIZE=10 ;ALIGN=L
 * The first record without FIELD gives the layout's name and the paper size
 * in millimetres; every FIELD record prints the value of that key of the
 * print data in the box X, Y, W, H (millimetres from the top left corner of
 * the form), in the font and point size given, aligned left (L), centred
 * (C) or right (R). A value wider than its box is made smaller, never cut.
 *
 * Texts. Every text crossing the entries is GBK; a data record is the line
 * form of one record ("KEY=VALUE ;KEY=VALUE"), its key PRNTYP naming the
 * layout of the section to use (the section's first layout when absent).
 * Lists handed out are the line form of a packet with one section named
 * after the voucher section.
 *
 * Output. Printing goes to the printer the operator chose with Setup, or,
 * when there is none or the library runs without a screen, to a PDF file
 * "<SECTION>_<BUSNBR>_<yyyyMMddhhmmsszzz>.pdf" in the output folder.
 * GetPrinterStatus names the last file written.
 *
 * As for every service library: `err` is a zero-filled 256-byte buffer that
 * receives the reason of a false result; blocks handed out are given back
 * through FreePrtBuffer.
 *
 * This header is C, so a library written in C can include it.
 */

#include <stdbool.h>

#include "core/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Readies the library. `settings` is the line form of one record:
 *   LAYOUTDIR   the folder of the layout files (required)
 *   OUTDIR      the folder PDF files are written to (required)
 *   ADJUSTFILE  the file AdjustNestingPos reads the operator's positions
 *               from where there is no screen (optional; see there)
 *   OUTPUT      "PDF" to write files even where a printer is installed
 * May be called again; the later settings replace the earlier ones. */
typedef bool(QL_STDCALL* QLPrtInitPrint)(const char* settings, char* err);

/* Prints the record `data` with a layout of `section` (the same as
 * NestingPrint) after the operator confirmed the printer; without a screen
 * the same as NestingPrint. */
typedef bool(QL_STDCALL* QLPrtPrint)(const char* data, const char* section, char* err);

/* Shows the page of `data` with a layout of `section` before it is printed;
 * the operator may print it from there. Without a screen it writes the page
 * to a PDF file whose name ends in "_preview.pdf". */
typedef bool(QL_STDCALL* QLPrtPreview)(const char* data, const char* section, char* err);

/* Lets the operator choose the printer later prints go to. Without a
 * screen nothing is asked and the output stays a PDF file. */
typedef bool(QL_STDCALL* QLPrtSetup)(char* err);

/* Prints one voucher: the record `data` on the form of `section`, with the
 * layout its PRNTYP names. False with the reason for an unknown section or
 * layout, or output that cannot be written. */
typedef bool(QL_STDCALL* QLPrtNestingPrint)(const char* data, const char* section, char* err);

/* Lets the operator move the fields of the layouts of `section` and saves
 * the positions to the section's layout file. With a screen it is a dialog
 * in which each field is dragged or its position typed. Without one the
 * positions come from ADJUSTFILE, lines "LAYOUT.FIELD=X,Y" (millimetres);
 * lines of other sections' layouts are left alone, and a line naming no
 * field of the section fails the whole adjustment with nothing saved. */
typedef bool(QL_STDCALL* QLPrtAdjustNestingPos)(const char* section, char* err);

/* The layouts of `section`: one record per layout with SECTION (its key)
 * and DESCRIPT (its name), in file order. */
typedef bool(QL_STDCALL* QLPrtGetAllSubReps)(const char* section, char** block, int* blockLength, char* err);

/* The fields of the layout `layout` of `section`: one record per field with
 * FIELD, X, Y, W, H, FONT, SIZE, ALIGN. */
typedef bool(QL_STDCALL* QLPrtGetCustomFields)(const char* section, const char* layout, char** block,
                                               int* blockLength, char* err);

/* Replaces the fields of `layout` of `section` by `fields` (the form
 * GetCustomFields hands out) and saves the layout file. A field without a
 * key, or a box outside the paper, refuses the whole change. */
typedef bool(QL_STDCALL* QLPrtSetCustomFields)(const char* section, const char* layout, const char* fields,
                                               char* err);

/* The state of the output, one record: OUTPUT ("PDF" or "PRINTER"),
 * PRINTER (its name), OUTDIR, LASTFILE (the last PDF written). */
typedef bool(QL_STDCALL* QLPrtGetPrinterStatus)(char** block, int* blockLength, char* err);

typedef void(QL_STDCALL* QLPrtFreePrtBuffer)(char* block);

#ifdef __cplusplus
}
#endif
