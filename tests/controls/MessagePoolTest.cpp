#include "controls/MessagePool.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "controls/LanguageType.h"
#include "core/CodePage.h"

namespace {

struct Expected {
  const char* code;
  const char* simplified;
  const char* traditional;  // compiled to GBK here; the pool holds it in Big5
  const char* english;
};

// The whole table as the operator must read it.
// clang-format off
const Expected kExpected[] = {
    {"FMCOM01", "不能为空", "不能為空",
     " shall not be empty"},
    {"FMCOM02", "姓名有非法字符！不允许出现~`!@#$%^&*()|{}[]:;\"'<>,/?等字符", "姓名有非法字符！不允許出現~`!@#$%^&*()|{}[]:;\"'<>,/?等字符",
     "Illegal characters in name! ~`!@#$%^&*()|{}[]:;\"'<>,/? are not allowed"},
    {"FMCOM03", "金额格式错误！只允许数字，整数部分最多13位，小数部分两位", "金額格式錯誤！只允許數字，整數部分最多13位，小數部分兩位",
     "Amount format error! Only digits are allowed, 13 digits for the integer part, and 2 digits for the fraction part"},
    {"FMCOM04", "日期格式错误", "日期格式錯誤",
     "Date format error"},
    {"FMCOM05", "时间格式错误", "時間格式錯誤",
     "Time format error"},
    {"FMCOM07", "请不要使用简单密码", "請不要使用簡單密碼",
     "Simple password is not allowed"},
    {"FMCOM08", "电话号码格式错误", "電話號碼格式錯誤",
     "Phone number format error"},
    {"FMCOM09", "移动电话号码格式错误", "移動電話號碼格式錯誤",
     "Mobile No. format error"},
    {"FMCOM11", "电子邮件格式错误", "電子郵件格式錯誤",
     "Email format error"},
    {"FMCOM12", "开户行名称不合法", "開戶行名稱不合法",
     "Invalid bank name"},
    {"FMCOM13", "账号长度错误,必须为17位", "帳號長度錯誤,必須為17位",
     "AccountNo must have  17 digits"},
    {"FMCOM14", "账号只允许字母和数字", "帳號只允許字母和數字",
     "Only digits and letters are allowed in accounts"},
    {"FMCOM15", "数字格式错误,含有非法字符", "數字格式錯誤,含有非法字符",
     "Only digits are allowed in Number"},
    {"FMCOM16", "日期时间格式错误", "日期時間格式錯誤",
     "DateTime format error"},
    {"FMCOM17", "利率格式错误！只允许数字，整数部分最多4位，小数部分7位", "利率格式錯誤！只允許數字，整數部分最多4位，小數部分7位",
     "Amount format error! Only digits are allowed, 4 digits for the integer part, and 7 digits for the fraction part"},
    {"FMCOM18", "密码只允许8位的数字", "密碼只允許8位的數字",
     "Password shall have at least 8 digits"},
    {"FMCOM20", "超过允许的最大个数", "超過允許的最大個數",
     "Max shortcuts have reached"},
    {"FMCOM21", "不允许操作包含子节点的节点", "不允許操作包含子節點的節點",
     "Only Leaf Node can be added"},
    {"FMCOM23", "该节点的快捷方式已经添加", "該節點的快捷方式已經添加",
     "The shortcut of this node has been added"},
    {"FMCOM24", "菜单", "菜單",
     "Menu"},
    {"FMCOM25", "窗口列表", "窗口列表",
     "WindowsList"},
    {"FMCOM26", "最小化所有窗口", "最小化所有窗口",
     "Mininize all windows"},
    {"FMCOM27", "关闭所有窗口", "關閉所有窗口",
     "Close all windows"},
    {"FMCOM28", "打开所有窗口", "打開所有窗口",
     "Open all windows"},
    {"FMCOM29", "双击可浏览详细汇总信息", "雙擊可瀏覽詳細匯總信息",
     "Double click to view detail information"},
    {"FMCOM30", "该节点的快捷方式已经添加", "該節點的快捷方式已經添加",
     "The shortcut of this node has been added"},
    {"FMCOM31", "选中 %d 笔（笔数/金额）", "選中 %d 筆（筆數/金額）",
     "Checked %d records(records/amount)"},
    {"FMCOM32", "共 %d 笔", "共 %d 筆",
     "Total %d records"},
    {"FMCOM33", "单元格输入的长度小于最小长度", "單元格輸入的長度小於最小長度",
     "Input length of cell is less than "},
    {"FMCOM34", "输入数据格式有误！", "輸入數據格式有誤！",
     "Input data formt is wrong!"},
    {"FMCOM35", "按下F5或者Ctrl + F可以显示或者隐藏纪录明细信息!", "按下F5或者Ctrl + F可以顯示或者隱藏紀錄明細信息!",
     "Press F5 or Ctrl+F to display or hide detail information"},
    {"FMCOM36", "(笔数 / 金额) ", "(筆數 / 金額) ",
     " records / amount"},
    {"FMCOM37", "汇总明细信息", "匯總明細信息",
     "Summary detail info"},
    {"FMCOM38", "汇总类别", "匯總類別",
     "Summary type"},
    {"FMCOM39", "编辑快捷方式", "編輯快捷方式",
     "Edit shortcuts"},
    {"FMCOM40", "菜单列表", "菜單列表",
     "Menu list"},
    {"FMCOM41", "快捷方式列表", "快捷方式列表",
     "Shortcut list"},
    {"FMCOM42", "清空[&C]", "清空[&C]",
     "&Clear"},
    {"FMCOM43", "删除[&D]", "刪除[&D]",
     "&Delete"},
    {"FMCOM44", "确定[&O]", "確定[&O]",
     "C&onfirm"},
    {"FMCOM45", "退出[&X]", "退出[&X]",
     "&Exit"},
    {"FMCOM46", "日期", "日期",
     "Date"},
    {"FMCOM47", "时间", "時間",
     "Time"},
    {"FMCOM48", "时", "時",
     "H"},
    {"FMCOM49", "分", "分",
     "M"},
    {"FMCOM50", "秒", "秒",
     "S"},
    {"FMCOM51", "GetListItemAt的行参数x越界", "GetListItemAt的行參數x越界",
     "GetListItemAt, row x overflow"},
    {"FMCOM52", "GetListItemAt的列参数y越界", "GetListItemAt的列參數y越界",
     "GetListItemAt, column y overflow"},
    {"FMCOM53", "TQLListView::Get的行参数iLine越界", "TQLListView::Get的行參數iLine越界",
     "TQLListView::Get, iLine overflow"},
    {"QLCOM54", "日期只能由8位数字组成，格式为'yyyymmdd'！", "日期只能由8位數字組成，格式為'yyyymmdd'！",
     "Date can only contain 8 digits, and its format is 'yyyymmdd'!"},
    {"QLCOM55", "时间只能由6位数字组成，格式为'hhnnss'", "時間只能由6位數字組成，格式為'hhnnss'",
     "Time can only contain 6 digits, and its format is 'hhnnss'!"},
    {"FMCOM56", "复制选中记录(&C)       Ctrl-X", "複製選中記錄(&C)       Ctrl-X",
     "&Copy Selected Item    Ctrl-X"},
    {"FMCOM57", "复制全部记录(&A)       Ctrl-B", "複製全部記錄(&A)       Ctrl-B",
     "Copy &All Items        Ctrl-B"},
    {"FMCOM58", "勾选全部记录(&E)       Ctrl-E", "勾選全部記錄(&E)       Ctrl-E",
     "Ch&eck All Items       Ctrl-E"},
    {"FMCOM59", "取消勾选全部记录(&U)   Ctrl-U", "取消勾選全部記錄(&U)   Ctrl-U",
     "&Uncheck All Items     Ctrl-U"},
    {"FMCOM60", "打印列表(&P)           Ctrl-P", "打印列表(&P)           Ctrl-P",
     "&Print All Items       Ctrl-P"},
    {"FMCOM61", "保存列表到文件(&S)     Ctrl-S", "保存列表到文件(&S)     Ctrl-S",
     "&Save All Items        Ctrl-S"},
    {"FMCOM62", "保存成功!", "保存成功!",
     "Save successfully!"},
    {"FMCOM63", "保存失败!请检查是否有权限写入该文件!", "保存失敗!請檢查是否有權限寫入該文件!",
     "Save unsuccessfully!Please check whether you have the permission to write the file!"},
    {"FMCOM64", "打印勾选记录(&O)       Ctrl-O", "打印勾選記錄(&O)       Ctrl-O",
     "Print Checked Items    Ctrl-O"},
    {"FMCOM65", "保存勾选记录到文件(&D) Ctrl-D", "保存勾選記錄到文件(&D) Ctrl-D",
     "Save Checked Items     Ctrl-D"},
    {"FMCOM66", "调整列(&C)...", "調整列(&C)...",
     "Adjust &Columns..."},
    {"FMCOM67", "未设置菜单标题, 不允许调整列.", "未設置菜單標題, 不允許調整列.",
     "Adjusting Column is not allowed."},
    {"FMCOM68", "数据汇总相关列不允许隐藏.", "數據匯總相關列不允許隱藏.",
     "Sum related column does not allowed to hide."},
    {"FMCOM69", "选中 %d 笔", "選中 %d 筆",
     "Checked %d records"},
};
// clang-format on

}  // namespace

TEST(MessagePool, EveryCodeInEveryLanguage) {
  EXPECT_EQ(MessagePoolSize(), 65);
  EXPECT_EQ(std::size(kExpected), 65u);
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.code);
    EXPECT_EQ(GetMessage(e.code, ltGB), e.simplified);
    EXPECT_EQ(GetMessage(e.code, ltAnsi), e.english);
    QLString big5 = GetMessage(e.code, ltBIG);
    // Read back through iconv: the bytes must be valid Big5 of exactly the
    // traditional text, character for character as long as the GB text.
    EXPECT_EQ(Big5ToGbk(big5), e.traditional);
    EXPECT_EQ(big5.size(), QLString(e.simplified).size());
  }
}

TEST(MessagePool, TextsAsTheSystemWordsThem) {
  EXPECT_EQ(GetMessage("FMCOM01", ltAnsi), " shall not be empty");
  EXPECT_EQ(GetMessage("FMCOM33", ltAnsi).back(), ' ');
  EXPECT_EQ(GetMessage("FMCOM01", ltBIG), "\xA4\xA3\xAF\xE0\xAC\xB0\xAA\xC5");  // 不能為空 in Big5
  EXPECT_EQ(GetMessage("FMCOM23", ltGB), GetMessage("FMCOM30", ltGB));
  EXPECT_EQ(GetMessage("FMCOM02", ltGB), QLString("姓名有非法字符！不允许出现") + "~`!@#$%^&*()|{}[]:;\"'<>,/?" + "等字符");
  EXPECT_EQ(GetMessage("FMCOM56", ltGB), QLString("复制选中记录(&C)") + std::string(7, ' ') + "Ctrl-X");
}

TEST(MessagePool, UnknownCodesAndLanguages) {
  for (const char* code : {"FMCOM06", "FMCOM10", "FMCOM19", "FMCOM22", "FMCOM70", "BLPUB03", ""}) {
    for (int language : {ltAnsi, ltGB, ltBIG}) {
      SCOPED_TRACE(std::string(code) + " language " + std::to_string(language));
      EXPECT_EQ(GetMessage(code, language), "");
    }
  }
  EXPECT_EQ(GetMessage("FMCOM04", 3), "unknown message code:FMCOM04");
  EXPECT_EQ(GetMessage("FMCOM04", -1), "unknown message code:FMCOM04");
  // An unknown code leaves the known ones alone.
  EXPECT_EQ(GetMessage("FMCOM04", ltGB), "日期格式错误");
}
