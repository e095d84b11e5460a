/*
 * Builds the header record written at the top of a batch file, filling the session fields through
 * GetSysProperty, and checks a loaded header against the format it should carry.
 * FileHeaderMismatch reports the first failed rule as the operator's message.
 */
#include "fileio/FileHeader.h"

#include <ctime>

#include "session/Session.h"

QLProperty MakeFileHeader(const QLString& formatName, const QLString& fileType, size_t recordCount) {
  QLProperty header;
  header["VERSION"] = "2.0";
  header["TYPE"] = formatName;
  header["FILE"] = fileType;
  // RECORDCOUNT is the count passed in (the records being saved), not a count of rows written.
  header["RECORDCOUNT"] = QLString::FromInt(static_cast<long long>(recordCount));
  header["CORPNAME"] = GetSysProperty("CorpInfo.RelNbr");
  header["OPERATOR"] = GetSysProperty("LoginInfo.LoginName");
  // CorpType is trimmed and upper-cased, so " g" counts as a group; every other type writes an
  // empty GROUPNAME.
  header["GROUPNAME"] =
      GetSysProperty("CorpInfo.CorpType").Trim().UpperCase() == "G" ? GetSysProperty("CorpInfo.GrpRelNbr") : QLString();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own tm instead of a shared static one.
  localtime_r(&now, &local);
  char stamp[32];
  // The 19 characters of the stamp fit well within the 32-byte buffer.
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  header["MAKETIME"] = stamp;
  return header;
}

QLString FileHeaderMismatch(const QLProperty& header, const QLString& formatName) {
  QLString version = header.GetValue("VERSION").Trim();
  // A missing or blank VERSION gets its own message; any other value is quoted in it.
  if (version != "2.0") return version.empty() ? QLString("文件没有版本信息") : "文件版本" + version + "不是2.0";
  QLString type = header.GetValue("TYPE").Trim();
  // TYPE is trimmed but compared case-sensitively with the format name.
  if (type != formatName) return "文件类型" + type + "不是" + formatName;
  return QLString();
}
