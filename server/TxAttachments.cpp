// Attachments: upload ("SYATHUPL") and download ("SYATHDNL") of the files
// kept with a business.
#include <sodium.h>

#include "core/CodePage.h"
#include "server/Attachments.h"
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

// Largest attachment; its Base64 form stays well inside the body limit.
constexpr size_t kMaxAttachmentBytes = 10 * 1024 * 1024;
constexpr size_t kNameBytes = 200;

// A file name without a folder: the window offers it as the name to save
// under, so it must not lead anywhere else.
bool PlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  std::string gbk;
  return ConvertCodePage(name, CodePage::Utf8, CodePage::Gbk, gbk) && gbk.size() <= kNameBytes;
}

// Length of the bytes a Base64 text decodes to, or nullopt when it is not
// Base64 (standard alphabet, padding optional).
std::optional<size_t> DecodedSize(const std::string& base64) {
  std::string bytes(base64.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), base64.data(), base64.size(),
                        "\r\n", &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 &&
      sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), base64.data(), base64.size(),
                        "\r\n", &length, nullptr, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
    return std::nullopt;
  return length;
}

// "SYATHUPL": `SYATHUPLX` ATHNAM (file name) and ATHDTA (content, Base64);
// replies `SYATHUPLZ` with the new ATHNBR and ATHSIZ.
void Upload(TxContext& ctx) {
  const std::string name = ctx.Required("SYATHUPLX", "ATHNAM");
  if (!PlainFileName(name)) throw TxFailure(codes::kBadValue, "附件名称不合法", "SYATHUPLX.ATHNAM");
  std::string data = ctx.Request().GetValue("SYATHUPLX", "ATHDTA");
  std::erase_if(data, [](char c) { return c == '\r' || c == '\n'; });
  std::optional<size_t> size = DecodedSize(data);
  if (!size) throw TxFailure(codes::kBadValue, "附件内容不是 Base64", "SYATHUPLX.ATHDTA");
  if (*size > kMaxAttachmentBytes) throw TxFailure(codes::kBadValue, "附件超过 10MB", "SYATHUPLX.ATHDTA");
  const SessionInfo& op = ctx.Operator();
  const std::string date = ctx.AccountingDate();
  const int64_t n = ctx.Store().NextCounter("ATHNBR" + date);
  std::string seq = std::to_string(n);
  const std::string athnbr = "F" + date.substr(2) + std::string(seq.size() < 6 ? 6 - seq.size() : 0, '0') + seq;
  Row a;
  a["ATHNBR"] = athnbr;
  a["ATHNAM"] = name;
  a["ATHSIZ"] = std::to_string(*size);
  a["ATHDTA"] = data;
  a["BUSNBR"] = "";
  a["CLTNBR"] = op.cltnbr;
  a["USRNBR"] = op.usrnbr;
  a["UPLDAT"] = ctx.LocalDate();
  ctx.Store().Insert(Table::Attachment, a);
  ctx.AddRows("SYATHUPLZ", Rows{Row{{"ATHNBR", athnbr}, {"ATHNAM", name}, {"ATHSIZ", a.GetValue("ATHSIZ")}}});
}

// "SYATHDNL": `SYATHDNLX` ATHNBR; replies `SYATHDNLZ` with ATHNBR, ATHNAM,
// ATHSIZ, BUSNBR and ATHDTA. Files of customers the operator may not see
// are answered as unknown.
void Download(TxContext& ctx) {
  Filter f = ctx.Scoped();
  f.Eq("ATHNBR", ctx.Required("SYATHDNLX", "ATHNBR"));
  Rows rows = ctx.Store().Select(Table::Attachment, f);
  if (rows.empty()) throw TxFailure(codes::kNotFound, "附件不存在", "SYATHDNLX.ATHNBR");
  // An attachment not yet taken up by a business is its uploader's alone.
  if (rows[0].GetValue("BUSNBR").empty() && rows[0].GetValue("USRNBR") != ctx.Operator().usrnbr)
    throw TxFailure(codes::kNotFound, "附件不存在", "SYATHDNLX.ATHNBR");
  ctx.AddRows("SYATHDNLZ", Rows{Project(rows[0], {"ATHNBR", "ATHNAM", "ATHSIZ", "BUSNBR", "ATHDTA"})});
}

}  // namespace

std::vector<std::string> AttachmentNumbers(const Row& record) {
  std::vector<std::string> out;
  std::string current;
  const std::string text = record.GetValue("ATHNBR");
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ';' || text[i] == ',') {
      std::string t(QLString(current).Trim());
      if (!t.empty()) out.push_back(t);
      current.clear();
    } else {
      current += text[i];
    }
  }
  return out;
}

std::string UnusableAttachment(TxContext& ctx, const std::vector<std::string>& athnbrs) {
  for (const std::string& athnbr : athnbrs) {
    Rows rows = ctx.Store().Select(Table::Attachment, Filter().Eq("ATHNBR", athnbr));
    if (rows.empty() || rows[0].GetValue("USRNBR") != ctx.Operator().usrnbr || !rows[0].GetValue("BUSNBR").empty())
      return athnbr;
  }
  return std::string();
}

void TakeUpAttachments(TxContext& ctx, const std::vector<std::string>& athnbrs, const std::string& busnbr,
                       const std::string& cltnbr) {
  for (const std::string& athnbr : athnbrs) {
    Filter unused;
    unused.Eq("ATHNBR", athnbr).Eq("BUSNBR", "");
    ctx.Store().Update(Table::Attachment, unused, Row{{"BUSNBR", busnbr}, {"CLTNBR", cltnbr}});
  }
}

void RegisterAttachmentTx(TxRegistry& registry) {
  registry.Add("SYATHUPL", TxSpec{Upload, true, true, {}, RightCheck::OwnData});
  registry.Add("SYATHDNL", TxSpec{Download});
}

}  // namespace kvt
