/*
 * Turns chosen rows of a list view into a printed HTML page. ListPacket gathers title, header
 * values, visible columns, rows and footer into a packet; LoadListTemplate reads the template
 * configuration and files from the format folder; BuildListPage fills the template page by page.
 * PrintList chains the three, writes the page to the temporary folder, hands it to the control
 * screen and shows any TException to the operator.
 */
#include "print/ListPrinter.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "comm/ResourceText.h"
#include "controls/ControlScreen.h"
#include "controls/ListView.h"
#include "core/CodePage.h"
#include "core/HtmlText.h"
#include "core/SystemCodePage.h"
#include "core/TException.h"
#include "fileio/FileFunctions.h"
#include "session/Session.h"

namespace {

constexpr const char* kBadTemplate = "模版文件格式错误!";
constexpr const char* kRowsBegin = "<%VP%>";
constexpr const char* kRowsEnd = "<%VP:END%>";
constexpr const char* kPageBreak = "<STYLE> P {page-break-before: always} </STYLE>";

QLString Folder(QLString dir) {
  // Adds a slash only to a non-empty folder, so an empty setting yields relative names such as
  // "_formatfile".
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += "/";
  return dir;
}

// A name of the format folder: letters, digits, "_", "-" and "." only, and
// no "..", so a configuration never names a file elsewhere.
bool PlainFileName(const QLString& name) {
  // Rejects empty names, names over 64 bytes and any "..", so the name cannot leave the folder;
  // the character check then rules out slashes.
  if (name.empty() || name.size() > 64 || name.find("..") != std::string::npos) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
      return false;
  return true;
}

QLProperty ReadSettings(const QLString& path) {
  QLString text;
  if (!ReadFromFile(path, text, "rb")) throw TException(kBadTemplate);
  QLProperty settings;
  size_t pos = 0;
  // The <= bound also processes a last line without a trailing newline; pos == size yields an
  // empty line, which is skipped.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const QLString line = QLString(text.substr(pos, end - pos)).Trim();
    const size_t equal = line.find('=');
    // Lines starting with ";" or "[" and lines without "=" are skipped; name and value are trimmed
    // separately.
    if (!line.empty() && line[0] != ';' && line[0] != '[' && equal != std::string::npos)
      settings[QLString(line.substr(0, equal)).Trim()] = QLString(line.substr(equal + 1)).Trim();
    pos = end + 1;
  }
  return settings;
}

void ReplaceAll(QLString& text, const QLString& from, const QLString& to) {
  // Searching again after the inserted text keeps a replacement that contains `from` from being
  // replaced again forever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

QLString DescTable(const QLIniPlus& packet) {
  const QLPropertyVector fields = packet.GetSection("DESC_FIELDS");
  if (fields.empty()) return QLString();
  QLString out = "<table><tr>";
  // One cell per header field, its caption from DESC_FIELDS and its value looked up in the DESC
  // record by FIELD.
  for (const QLProperty& f : fields)
    out += "<td><b>" + HtmlEscaped(f.GetValue("CAPTION")) + ":</b><u>" +
           HtmlEscaped(packet.GetValue("DESC", f.GetValue("FIELD"))) + "</u></td>";
  return out + "</tr></table>";
}

QLString Cells(const QLProperty& row, const QLPropertyVector& columns) {
  QLString out;
  for (const QLProperty& c : columns) {
    out += "<td";
    if (c.GetValue("ALIGN") == "R") out += " align=\"right\"";
    // An account number is never broken across lines.
    if (c.GetValue("NOWRAP") == "Y") out += " nowrap";
    out += ">" + HtmlEscaped(row.GetValue(c.GetValue("FIELD"))) + "</td>";
  }
  return out;
}

QLString Now(const char* format) {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// "yyyyMMddhhmmsszzz": the local time to the millisecond.
QLString FileStamp() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  char millis[8];
  // tv_usec / 1000 gives 0 to 999, padded to three digits, so 42 ms becomes "042".
  std::snprintf(millis, sizeof millis, "%03d", static_cast<int>(now.tv_usec / 1000));
  return QLString(text) + millis;
}

}  // namespace

TListTemplate LoadListTemplate(const QLString& formatDir, const QLString& secid) {
  const QLString dir = Folder(formatDir);
  // A SECID whose "<SECID>.ini" is not a plain name, such as one containing "/", goes straight to
  // "_ListPrint.ini"; a missing SECID file falls back the same way.
  QLString config = dir + (PlainFileName(secid + ".ini") ? secid + ".ini" : QLString("_ListPrint.ini"));
  if (!IsFileExist(config)) config = dir + "_ListPrint.ini";
  const QLProperty settings = ReadSettings(config);
  TListTemplate tpl;
  const QLString format = settings.GetValue("_format");
  if (!PlainFileName(format) || !ReadFromFile(dir + format, tpl.Format, "rb")) throw TException(kBadTemplate);
  tpl.Css = settings.GetValue("_css");
  const QLString cssFile = settings.GetValue("_cssfile");
  // _cssfile, when set, replaces the text of _css; a bad or unreadable one fails rather than
  // printing without styles.
  if (!cssFile.empty() && (!PlainFileName(cssFile) || !ReadFromFile(dir + cssFile, tpl.Css, "rb")))
    throw TException(kBadTemplate);
  const QLString perPage = settings.GetValue("_RecordPerPage").Trim();
  // Empty means 0 (one page); text that is not a number becomes -1 and, like any negative count,
  // fails below.
  tpl.RecordPerPage = perPage.empty() ? 0 : static_cast<int>(perPage.ToIntDef(-1));
  if (tpl.RecordPerPage < 0) throw TException(kBadTemplate);
  return tpl;
}

QLString BuildListPage(const QLIniPlus& packet, const TListTemplate& tpl, int codePage) {
  const size_t begin = tpl.Format.find(kRowsBegin);
  const size_t end = tpl.Format.find(kRowsEnd);
  if (begin == std::string::npos || end == std::string::npos || end < begin) throw TException(kBadTemplate);
  const QLString rowPart = tpl.Format.substr(begin + std::strlen(kRowsBegin), end - begin - std::strlen(kRowsBegin));
  const QLPropertyVector columns = packet.GetSection("RECORDS_FIELDS");
  QLString head;
  for (const QLProperty& c : columns) head += "<th>" + HtmlEscaped(c.GetValue("CAPTION")) + "</th>";
  // Fills the placeholders of the text before or after the row part; the footer appears only on
  // the last page, other pages get it blank.
  auto fill = [&](QLString part, bool last) {
    ReplaceAll(part, "<%TITLE%>", HtmlEscaped(packet.GetValue("CONFIG", "TITLE")));
    ReplaceAll(part, "<%PRTTIM%>", HtmlEscaped(packet.GetValue("CONFIG", "PRTTIM")));
    ReplaceAll(part, "<%DESC%>", DescTable(packet));
    ReplaceAll(part, "<%HEAD%>", head);
    ReplaceAll(part, "<%FOOT%>", last ? HtmlEscaped(packet.GetValue("FOOTINF", "FOOT")) : QLString());
    return part;
  };
  const QLString before = tpl.Format.substr(0, begin);
  const QLString after = tpl.Format.substr(end + std::strlen(kRowsEnd));

  const QLPropertyVector rows = packet.GetSection("RECORDS");
  // With no limit, rows + 1 keeps the divisor non-zero and puts every row on one page; 25 rows at
  // 10 per page give (25 + 9) / 10 = 3 pages, and no rows still give one page.
  const size_t perPage = tpl.RecordPerPage > 0 ? static_cast<size_t>(tpl.RecordPerPage) : rows.size() + 1;
  const size_t pages = rows.empty() ? 1 : (rows.size() + perPage - 1) / perPage;
  QLString body;
  for (size_t page = 0; page < pages; ++page) {
    // Each page after the first opens a paragraph that forces a page break and is closed at its
    // end.
    if (page > 0) body += QLString(kPageBreak) + "<P style=\"page-break-before: always\">";
    body += fill(before, page + 1 == pages);
    for (size_t i = page * perPage; i < rows.size() && i < (page + 1) * perPage; ++i) {
      QLString row = rowPart;
      ReplaceAll(row, "<%ROW%>", Cells(rows[i], columns));
      // After the cells, every "<%KEY%>" of the row's fields is replaced by that field's escaped
      // value.
      for (const auto& [key, value] : rows[i]) ReplaceAll(row, "<%" + key + "%>", HtmlEscaped(value));
      body += row;
    }
    body += fill(after, page + 1 == pages);
    if (page > 0) body += "</P>";
  }
  // The charset named must match the bytes PrintList writes: pages in code pages 936 and 950 stay
  // as they are, others are converted to UTF-8.
  const char* charset = codePage == 936 ? "gb2312" : codePage == 950 ? "big5" : "UTF-8";
  QLString page = "<html><head><title></title>";
  page += QLString("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + charset + "\">";
  if (!tpl.Css.empty()) page += "<style>" + tpl.Css + "</style>";
  page += "</head><body leftmargin=\"30\">" + body + "</body></html>";
  return page;
}

QLIniPlus ListPacket(const TQLListView& list, const std::vector<int>& rows) {
  QLIniPlus packet;
  packet.SetValue("CONFIG", "TITLE", list.Title);
  packet.SetValue("CONFIG", "SECID", list.Name());
  packet.SetValue("CONFIG", "PRTFMT", "yyyy-MM-dd hh:mm:ss");
  // One reading serves both CONFIG and the DESC header, so the two times shown agree.
  const QLString printed = Now("%Y-%m-%d %H:%M:%S");
  packet.SetValue("CONFIG", "PRTTIM", printed);

  QLProperty desc;
  desc["CLTNAM"] = GetSessionValue("CorpInfo.CltName");
  desc["USRNAM"] = GetSessionValue("LoginInfo.UserName");
  desc["PRTTIM"] = printed;
  packet.SetRecord("DESC", desc, 0);
  int i = 0;
  for (const auto& [field, code] : {std::pair{"CLTNAM", "APPRT01"}, {"USRNAM", "APPRT02"}, {"PRTTIM", "APPRT03"}}) {
    QLProperty f;
    f["FIELD"] = field;
    f["CAPTION"] = MessageWords(code);
    packet.SetRecord("DESC_FIELDS", f, i++);
  }

  i = 0;
  std::vector<int> shown;
  for (int c = 0; c < list.ColumnCount(); ++c) {
    const TListColumn& column = list.Columns()[static_cast<size_t>(c)];
    if (!column.Visible) continue;
    shown.push_back(c);
    QLProperty f;
    f["FIELD"] = column.Key;
    f["CAPTION"] = column.Caption;
    // The amount column is always right-aligned and unwrapped, whatever its own alignment; any key
    // containing "ACC" is not wrapped either.
    f["ALIGN"] = column.Alignment == taRightJustify || column.Key == list.AmountKey() ? "R" : "L";
    f["NOWRAP"] = column.Key.find("ACC") != std::string::npos || column.Key == list.AmountKey() ? "Y" : "N";
    packet.SetRecord("RECORDS_FIELDS", f, i++);
  }
  i = 0;
  for (int row : rows) {
    // Out-of-range indexes are skipped, so record numbers stay consecutive.
    if (row < 0 || row >= list.RowCount()) continue;
    QLProperty r;
    for (int c : shown) r[list.Columns()[static_cast<size_t>(c)].Key] = list.CellText(row, c);
    packet.SetRecord("RECORDS", r, i++);
  }
  // Whether every row is printed is judged by count alone; the footer is added only for a list
  // with an amount key.
  const bool all = static_cast<int>(rows.size()) == list.RowCount();
  if (!list.AmountKey().empty()) packet.SetValue("FOOTINF", "FOOT", list.SummaryText(!all));
  return packet;
}

void PrintList(const TQLListView& list, const std::vector<int>& rows) {
  try {
    const QLIniPlus packet = ListPacket(list, rows);
    const TListTemplate tpl =
        LoadListTemplate(Folder(GetSessionValue("LocalFile.RootDir")) + "_formatfile", packet.GetValue("CONFIG", "SECID"));
    const int codePage = GetSystemCodePage();
    const QLString page = BuildListPage(packet, tpl, codePage);
    // The page as the browser of the operator's system would read it.
    const QLString file = Folder(GetSessionValue("LocalFile.TempDir")) + FileStamp() + ".html";
    const QLString written = codePage == 936 || codePage == 950 ? page : GbkToUtf8(page);
    if (!WriteToFile(file, written, "wb")) throw TException("BLFMU01  ;" + file);
    // The control screen gets the page unconverted; the converted bytes go only to the file.
    ControlScreen().PrintHtml(list.Title, page);
  } catch (const TException& e) {
    ControlScreen().ShowMessage(MessageWords(e.Message), true);
  }
}

namespace {

// Every list of the module prints through this printer.
const bool kInstalled = [] {
  // Runs during static initialization, installing the hook without any call from elsewhere.
  TQLListView::SetPrintHook(&PrintList);
  return true;
}();

}  // namespace
