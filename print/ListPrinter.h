#pragma once

#include <vector>

#include "core/QLIniPlus.h"

class TQLListView;

// The HTML list printer behind every list's print action. A printed list
// is a packet:
//   [CONFIG]          TITLE, SECID (which template), PRTTIM, PRTFMT
//   [DESC]            one record of header values; [DESC_FIELDS] one
//                     record per header field in order: FIELD, CAPTION
//   [RECORDS]         the rows; [RECORDS_FIELDS] one record per column in
//                     order: FIELD, CAPTION, ALIGN ("R" right), NOWRAP ("Y")
//   [FOOTINF]         FOOT, the footer (the totals per currency)
// The page comes from a template of the installation's "_formatfile"
// folder: "<SECID>.ini", else "_ListPrint.ini", lines "Name=Value" with
// _format (the template file), _cssfile or _css (an optional style sheet,
// a file or the text itself) and _RecordPerPage (rows per page, 0: all).
// In the template "<%TITLE%>", "<%DESC%>" (the header as label and value
// pairs), "<%HEAD%>" (the columns' captions), "<%FOOT%>" and "<%PRTTIM%>"
// are replaced; the text between "<%VP%>" and "<%VP:END%>" is repeated for
// each row with "<%ROW%>" (its cells) or "<%KEY%>" (one value) filled in.

struct TListTemplate {
  QLString Format;        // the template text
  QLString Css;           // the style sheet, may be empty
  int RecordPerPage = 0;  // 0: one page
};

// Reads the template configuration of `secid` from `formatDir`. Raises
// "模版文件格式错误!" for a configuration or template that cannot be read.
TListTemplate LoadListTemplate(const QLString& formatDir, const QLString& secid);

// The page of `packet` on `tpl` in the operator's code page `codePage`
// (936 gb2312, 950 big5, else UTF-8 named in the meta line). A template
// without its row part ("<%VP%>" ... "<%VP:END%>" in this order) raises
// "模版文件格式错误!". Every `RecordPerPage` rows a new page begins.
QLString BuildListPage(const QLIniPlus& packet, const TListTemplate& tpl, int codePage);

// The packet of `rows` of `list`, with the session's company, operator and
// print time as header and the totals per currency as footer.
QLIniPlus ListPacket(const TQLListView& list, const std::vector<int>& rows);

// Prints `rows` of `list`: the page is built, written to the directory of
// "LocalFile.TempDir" as "yyyyMMddhhmmsszzz.html" and printed through the
// control screen. A failure is shown to the operator.
void PrintList(const TQLListView& list, const std::vector<int>& rows);
