/*
 * Holds the module's fixed control texts as one compiled-in array of rows, each row a code with
 * its simplified-Chinese, traditional-Chinese and English text. On first use the rows are copied
 * into three ordered maps, one per language, all keyed by the code, so a lookup is one map search
 * instead of a scan of the array. GetMessage checks the language value, picks that language's map
 * and searches it, while MessagePoolSize counts the array rows directly and never builds the maps.
 * The maps are the only shared state: they are filled while being constructed and only read
 * afterwards.
 */
#include "controls/MessagePool.h"

#include <map>

#include "controls/LanguageType.h"

namespace {

// One entry of the pool: the code callers look up, then its text in each of the three languages,
// each held as a pointer to a string literal that lives for the whole program.
struct MessageRow {
  // The key under which the row is stored in all three maps; the two rows whose codes begin
  // "QLCOM" are reached only by that exact code, never by a "BLPUB" code renamed to "FMCOM".
  const char* code;
  const char* gb;    // simplified Chinese; these sources compile to GBK
  const char* big5;  // traditional Chinese, spelled as Big5 bytes
  const char* en;
};

// Codes 06, 10, 19 and 22 do not exist. FMCOM23 and FMCOM30 share a text.
// The runs of blanks in the menu captions FMCOM56 to FMCOM65 line the
// shortcut keys up in a fixed-pitch menu; a traditional character takes the
// same two bytes as its simplified one, so the runs are the same in all
// Chinese texts.
// clang-format off
const MessageRow kMessages[] = {
    {"FMCOM01", "不能为空",
     "\xA4\xA3\xAF\xE0\xAC\xB0\xAA\xC5",  // 不能為空
     " shall not be empty"},
    {"FMCOM02", "姓名有非法字符！不允许出现~`!@#$%^&*()|{}[]:;\"'<>,/?等字符",
     "\xA9\x6D\xA6\x57\xA6\xB3\xAB\x44\xAA\x6B\xA6\x72\xB2\xC5\xA1\x49\xA4\xA3\xA4\xB9\xB3\x5C\xA5\x58\xB2\x7B~`!@#$%^&*()|{}[]:;\"'<>,/?\xB5\xA5\xA6\x72\xB2\xC5",  // 姓名有非法字符！不允許出現~`!@#$%^&*()|{}[]:;"'<>,/?等字符
     "Illegal characters in name! ~`!@#$%^&*()|{}[]:;\"'<>,/? are not allowed"},
    {"FMCOM03", "金额格式错误！只允许数字，整数部分最多13位，小数部分两位",
     "\xAA\xF7\xC3\x42\xAE\xE6\xA6\xA1\xBF\xF9\xBB\x7E\xA1\x49\xA5\x75\xA4\xB9\xB3\x5C\xBC\xC6\xA6\x72\xA1\x41\xBE\xE3\xBC\xC6\xB3\xA1\xA4\xC0\xB3\xCC\xA6\x68" "13\xA6\xEC\xA1\x41\xA4\x70\xBC\xC6\xB3\xA1\xA4\xC0\xA8\xE2\xA6\xEC",  // 金額格式錯誤！只允許數字，整數部分最多13位，小數部分兩位
     "Amount format error! Only digits are allowed, 13 digits for the integer part, and 2 digits for the fraction part"},
    {"FMCOM04", "日期格式错误",
     "\xA4\xE9\xB4\xC1\xAE\xE6\xA6\xA1\xBF\xF9\xBB\x7E",  // 日期格式錯誤
     "Date format error"},
    {"FMCOM05", "时间格式错误",
     "\xAE\xC9\xB6\xA1\xAE\xE6\xA6\xA1\xBF\xF9\xBB\x7E",  // 時間格式錯誤
     "Time format error"},
    {"FMCOM07", "请不要使用简单密码",
     "\xBD\xD0\xA4\xA3\xAD\x6E\xA8\xCF\xA5\xCE\xC2\xB2\xB3\xE6\xB1\x4B\xBD\x58",  // 請不要使用簡單密碼
     "Simple password is not allowed"},
    {"FMCOM08", "电话号码格式错误",
     "\xB9\x71\xB8\xDC\xB8\xB9\xBD\x58\xAE\xE6\xA6\xA1\xBF\xF9\xBB\x7E",  // 電話號碼格式錯誤
     "Phone number format error"},
    {"FMCOM09", "移动电话号码格式错误",
     "\xB2\xBE\xB0\xCA\xB9\x71\xB8\xDC\xB8\xB9\xBD\x58\xAE\xE6\xA6\xA1\xBF\xF9\xBB\x7E",  // 移動電話號碼格式錯誤
     "Mobile No. format error"},
    {"FMCOM11", "电子邮件格式错误",
     "\xB9\x71\xA4\x6C\xB6\x6C\xA5\xF3\xAE\xE6\xA6\xA1\xBF\xF9\xBB\x7E",  // 電子郵件格式錯誤
     "Email format error"},
    {"FMCOM12", "开户行名称不合法",
     "\xB6\x7D\xA4\xE1\xA6\xE6\xA6\x57\xBA\xD9\xA4\xA3\xA6\x58\xAA\x6B",  // 開戶行名稱不合法
     "Invalid bank name"},
    {"FMCOM13", "账号长度错误,必须为17位",
     "\xB1\x62\xB8\xB9\xAA\xF8\xAB\xD7\xBF\xF9\xBB\x7E,\xA5\xB2\xB6\xB7\xAC\xB0" "17\xA6\xEC",  // 帳號長度錯誤,必須為17位
     "AccountNo must have  17 digits"},
    {"FMCOM14", "账号只允许字母和数字",
     "\xB1\x62\xB8\xB9\xA5\x75\xA4\xB9\xB3\x5C\xA6\x72\xA5\xC0\xA9\x4D\xBC\xC6\xA6\x72",  // 帳號只允許字母和數字
     "Only digits and letters are allowed in accounts"},
    {"FMCOM15", "数字格式错误,含有非法字符",
     "\xBC\xC6\xA6\x72\xAE\xE6\xA6\xA1\xBF\xF9\xBB\x7E,\xA7\x74\xA6\xB3\xAB\x44\xAA\x6B\xA6\x72\xB2\xC5",  // 數字格式錯誤,含有非法字符
     "Only digits are allowed in Number"},
    {"FMCOM16", "日期时间格式错误",
     "\xA4\xE9\xB4\xC1\xAE\xC9\xB6\xA1\xAE\xE6\xA6\xA1\xBF\xF9\xBB\x7E",  // 日期時間格式錯誤
     "DateTime format error"},
    {"FMCOM17", "利率格式错误！只允许数字，整数部分最多4位，小数部分7位",
     "\xA7\x51\xB2\x76\xAE\xE6\xA6\xA1\xBF\xF9\xBB\x7E\xA1\x49\xA5\x75\xA4\xB9\xB3\x5C\xBC\xC6\xA6\x72\xA1\x41\xBE\xE3\xBC\xC6\xB3\xA1\xA4\xC0\xB3\xCC\xA6\x68" "4\xA6\xEC\xA1\x41\xA4\x70\xBC\xC6\xB3\xA1\xA4\xC0" "7\xA6\xEC",  // 利率格式錯誤！只允許數字，整數部分最多4位，小數部分7位
     "Amount format error! Only digits are allowed, 4 digits for the integer part, and 7 digits for the fraction part"},
    {"FMCOM18", "密码只允许8位的数字",
     "\xB1\x4B\xBD\x58\xA5\x75\xA4\xB9\xB3\x5C" "8\xA6\xEC\xAA\xBA\xBC\xC6\xA6\x72",  // 密碼只允許8位的數字
     "Password shall have at least 8 digits"},
    {"FMCOM20", "超过允许的最大个数",
     "\xB6\x57\xB9\x4C\xA4\xB9\xB3\x5C\xAA\xBA\xB3\xCC\xA4\x6A\xAD\xD3\xBC\xC6",  // 超過允許的最大個數
     "Max shortcuts have reached"},
    {"FMCOM21", "不允许操作包含子节点的节点",
     "\xA4\xA3\xA4\xB9\xB3\x5C\xBE\xDE\xA7\x40\xA5\x5D\xA7\x74\xA4\x6C\xB8\x60\xC2\x49\xAA\xBA\xB8\x60\xC2\x49",  // 不允許操作包含子節點的節點
     "Only Leaf Node can be added"},
    {"FMCOM23", "该节点的快捷方式已经添加",
     "\xB8\xD3\xB8\x60\xC2\x49\xAA\xBA\xA7\xD6\xB1\xB6\xA4\xE8\xA6\xA1\xA4\x77\xB8\x67\xB2\x4B\xA5\x5B",  // 該節點的快捷方式已經添加
     "The shortcut of this node has been added"},
    {"FMCOM24", "菜单",
     "\xB5\xE6\xB3\xE6",  // 菜單
     "Menu"},
    {"FMCOM25", "窗口列表",
     "\xB5\xA1\xA4\x66\xA6\x43\xAA\xED",  // 窗口列表
     "WindowsList"},
    {"FMCOM26", "最小化所有窗口",
     "\xB3\xCC\xA4\x70\xA4\xC6\xA9\xD2\xA6\xB3\xB5\xA1\xA4\x66",  // 最小化所有窗口
     "Mininize all windows"},
    {"FMCOM27", "关闭所有窗口",
     "\xC3\xF6\xB3\xAC\xA9\xD2\xA6\xB3\xB5\xA1\xA4\x66",  // 關閉所有窗口
     "Close all windows"},
    {"FMCOM28", "打开所有窗口",
     "\xA5\xB4\xB6\x7D\xA9\xD2\xA6\xB3\xB5\xA1\xA4\x66",  // 打開所有窗口
     "Open all windows"},
    {"FMCOM29", "双击可浏览详细汇总信息",
     "\xC2\xF9\xC0\xBB\xA5\x69\xC2\x73\xC4\xFD\xB8\xD4\xB2\xD3\xB6\xD7\xC1\x60\xAB\x48\xAE\xA7",  // 雙擊可瀏覽詳細匯總信息
     "Double click to view detail information"},
    {"FMCOM30", "该节点的快捷方式已经添加",
     "\xB8\xD3\xB8\x60\xC2\x49\xAA\xBA\xA7\xD6\xB1\xB6\xA4\xE8\xA6\xA1\xA4\x77\xB8\x67\xB2\x4B\xA5\x5B",  // 該節點的快捷方式已經添加
     "The shortcut of this node has been added"},
    {"FMCOM31", "选中 %d 笔（笔数/金额）",
     "\xBF\xEF\xA4\xA4 %d \xB5\xA7\xA1\x5D\xB5\xA7\xBC\xC6/\xAA\xF7\xC3\x42\xA1\x5E",  // 選中 %d 筆（筆數/金額）
     "Checked %d records(records/amount)"},
    {"FMCOM32", "共 %d 笔",
     "\xA6\x40 %d \xB5\xA7",  // 共 %d 筆
     "Total %d records"},
    {"FMCOM33", "单元格输入的长度小于最小长度",
     "\xB3\xE6\xA4\xB8\xAE\xE6\xBF\xE9\xA4\x4A\xAA\xBA\xAA\xF8\xAB\xD7\xA4\x70\xA9\xF3\xB3\xCC\xA4\x70\xAA\xF8\xAB\xD7",  // 單元格輸入的長度小於最小長度
     "Input length of cell is less than "},
    {"FMCOM34", "输入数据格式有误！",
     "\xBF\xE9\xA4\x4A\xBC\xC6\xBE\xDA\xAE\xE6\xA6\xA1\xA6\xB3\xBB\x7E\xA1\x49",  // 輸入數據格式有誤！
     "Input data formt is wrong!"},
    {"FMCOM35", "按下F5或者Ctrl + F可以显示或者隐藏纪录明细信息!",
     "\xAB\xF6\xA4\x55" "F5\xA9\xCE\xAA\xCC" "Ctrl + F\xA5\x69\xA5\x48\xC5\xE3\xA5\xDC\xA9\xCE\xAA\xCC\xC1\xF4\xC2\xC3\xAC\xF6\xBF\xFD\xA9\xFA\xB2\xD3\xAB\x48\xAE\xA7!",  // 按下F5或者Ctrl + F可以顯示或者隱藏紀錄明細信息!
     "Press F5 or Ctrl+F to display or hide detail information"},
    {"FMCOM36", "(笔数 / 金额) ",
     "(\xB5\xA7\xBC\xC6 / \xAA\xF7\xC3\x42) ",  // (筆數 / 金額) 
     " records / amount"},
    {"FMCOM37", "汇总明细信息",
     "\xB6\xD7\xC1\x60\xA9\xFA\xB2\xD3\xAB\x48\xAE\xA7",  // 匯總明細信息
     "Summary detail info"},
    {"FMCOM38", "汇总类别",
     "\xB6\xD7\xC1\x60\xC3\xFE\xA7\x4F",  // 匯總類別
     "Summary type"},
    {"FMCOM39", "编辑快捷方式",
     "\xBD\x73\xBF\xE8\xA7\xD6\xB1\xB6\xA4\xE8\xA6\xA1",  // 編輯快捷方式
     "Edit shortcuts"},
    {"FMCOM40", "菜单列表",
     "\xB5\xE6\xB3\xE6\xA6\x43\xAA\xED",  // 菜單列表
     "Menu list"},
    {"FMCOM41", "快捷方式列表",
     "\xA7\xD6\xB1\xB6\xA4\xE8\xA6\xA1\xA6\x43\xAA\xED",  // 快捷方式列表
     "Shortcut list"},
    {"FMCOM42", "清空[&C]",
     "\xB2\x4D\xAA\xC5[&C]",  // 清空[&C]
     "&Clear"},
    {"FMCOM43", "删除[&D]",
     "\xA7\x52\xB0\xA3[&D]",  // 刪除[&D]
     "&Delete"},
    {"FMCOM44", "确定[&O]",
     "\xBD\x54\xA9\x77[&O]",  // 確定[&O]
     "C&onfirm"},
    {"FMCOM45", "退出[&X]",
     "\xB0\x68\xA5\x58[&X]",  // 退出[&X]
     "&Exit"},
    {"FMCOM46", "日期",
     "\xA4\xE9\xB4\xC1",  // 日期
     "Date"},
    {"FMCOM47", "时间",
     "\xAE\xC9\xB6\xA1",  // 時間
     "Time"},
    {"FMCOM48", "时",
     "\xAE\xC9",  // 時
     "H"},
    {"FMCOM49", "分",
     "\xA4\xC0",  // 分
     "M"},
    {"FMCOM50", "秒",
     "\xAC\xED",  // 秒
     "S"},
    {"FMCOM51", "GetListItemAt的行参数x越界",
     "GetListItemAt\xAA\xBA\xA6\xE6\xB0\xD1\xBC\xC6x\xB6\x56\xAC\xC9",  // GetListItemAt的行參數x越界
     "GetListItemAt, row x overflow"},
    {"FMCOM52", "GetListItemAt的列参数y越界",
     "GetListItemAt\xAA\xBA\xA6\x43\xB0\xD1\xBC\xC6y\xB6\x56\xAC\xC9",  // GetListItemAt的列參數y越界
     "GetListItemAt, column y overflow"},
    {"FMCOM53", "TQLListView::Get的行参数iLine越界",
     "TQLListView::Get\xAA\xBA\xA6\xE6\xB0\xD1\xBC\xC6iLine\xB6\x56\xAC\xC9",  // TQLListView::Get的行參數iLine越界
     "TQLListView::Get, iLine overflow"},
    {"QLCOM54", "日期只能由8位数字组成，格式为'yyyymmdd'！",
     "\xA4\xE9\xB4\xC1\xA5\x75\xAF\xE0\xA5\xD1" "8\xA6\xEC\xBC\xC6\xA6\x72\xB2\xD5\xA6\xA8\xA1\x41\xAE\xE6\xA6\xA1\xAC\xB0'yyyymmdd'\xA1\x49",  // 日期只能由8位數字組成，格式為'yyyymmdd'！
     "Date can only contain 8 digits, and its format is 'yyyymmdd'!"},
    {"QLCOM55", "时间只能由6位数字组成，格式为'hhnnss'",
     "\xAE\xC9\xB6\xA1\xA5\x75\xAF\xE0\xA5\xD1" "6\xA6\xEC\xBC\xC6\xA6\x72\xB2\xD5\xA6\xA8\xA1\x41\xAE\xE6\xA6\xA1\xAC\xB0'hhnnss'",  // 時間只能由6位數字組成，格式為'hhnnss'
     "Time can only contain 6 digits, and its format is 'hhnnss'!"},
    {"FMCOM56", "复制选中记录(&C)       Ctrl-X",
     "\xBD\xC6\xBB\x73\xBF\xEF\xA4\xA4\xB0\x4F\xBF\xFD(&C)       Ctrl-X",  // 複製選中記錄(&C)       Ctrl-X
     "&Copy Selected Item    Ctrl-X"},
    {"FMCOM57", "复制全部记录(&A)       Ctrl-B",
     "\xBD\xC6\xBB\x73\xA5\xFE\xB3\xA1\xB0\x4F\xBF\xFD(&A)       Ctrl-B",  // 複製全部記錄(&A)       Ctrl-B
     "Copy &All Items        Ctrl-B"},
    {"FMCOM58", "勾选全部记录(&E)       Ctrl-E",
     "\xA4\xC4\xBF\xEF\xA5\xFE\xB3\xA1\xB0\x4F\xBF\xFD(&E)       Ctrl-E",  // 勾選全部記錄(&E)       Ctrl-E
     "Ch&eck All Items       Ctrl-E"},
    {"FMCOM59", "取消勾选全部记录(&U)   Ctrl-U",
     "\xA8\xFA\xAE\xF8\xA4\xC4\xBF\xEF\xA5\xFE\xB3\xA1\xB0\x4F\xBF\xFD(&U)   Ctrl-U",  // 取消勾選全部記錄(&U)   Ctrl-U
     "&Uncheck All Items     Ctrl-U"},
    {"FMCOM60", "打印列表(&P)           Ctrl-P",
     "\xA5\xB4\xA6\x4C\xA6\x43\xAA\xED(&P)           Ctrl-P",  // 打印列表(&P)           Ctrl-P
     "&Print All Items       Ctrl-P"},
    {"FMCOM61", "保存列表到文件(&S)     Ctrl-S",
     "\xAB\x4F\xA6\x73\xA6\x43\xAA\xED\xA8\xEC\xA4\xE5\xA5\xF3(&S)     Ctrl-S",  // 保存列表到文件(&S)     Ctrl-S
     "&Save All Items        Ctrl-S"},
    {"FMCOM62", "保存成功!",
     "\xAB\x4F\xA6\x73\xA6\xA8\xA5\x5C!",  // 保存成功!
     "Save successfully!"},
    {"FMCOM63", "保存失败!请检查是否有权限写入该文件!",
     "\xAB\x4F\xA6\x73\xA5\xA2\xB1\xD1!\xBD\xD0\xC0\xCB\xAC\x64\xAC\x4F\xA7\x5F\xA6\xB3\xC5\x76\xAD\xAD\xBC\x67\xA4\x4A\xB8\xD3\xA4\xE5\xA5\xF3!",  // 保存失敗!請檢查是否有權限寫入該文件!
     "Save unsuccessfully!Please check whether you have the permission to write the file!"},
    {"FMCOM64", "打印勾选记录(&O)       Ctrl-O",
     "\xA5\xB4\xA6\x4C\xA4\xC4\xBF\xEF\xB0\x4F\xBF\xFD(&O)       Ctrl-O",  // 打印勾選記錄(&O)       Ctrl-O
     "Print Checked Items    Ctrl-O"},
    {"FMCOM65", "保存勾选记录到文件(&D) Ctrl-D",
     "\xAB\x4F\xA6\x73\xA4\xC4\xBF\xEF\xB0\x4F\xBF\xFD\xA8\xEC\xA4\xE5\xA5\xF3(&D) Ctrl-D",  // 保存勾選記錄到文件(&D) Ctrl-D
     "Save Checked Items     Ctrl-D"},
    {"FMCOM66", "调整列(&C)...",
     "\xBD\xD5\xBE\xE3\xA6\x43(&C)...",  // 調整列(&C)...
     "Adjust &Columns..."},
    {"FMCOM67", "未设置菜单标题, 不允许调整列.",
     "\xA5\xBC\xB3\x5D\xB8\x6D\xB5\xE6\xB3\xE6\xBC\xD0\xC3\x44, \xA4\xA3\xA4\xB9\xB3\x5C\xBD\xD5\xBE\xE3\xA6\x43.",  // 未設置菜單標題, 不允許調整列.
     "Adjusting Column is not allowed."},
    {"FMCOM68", "数据汇总相关列不允许隐藏.",
     "\xBC\xC6\xBE\xDA\xB6\xD7\xC1\x60\xAC\xDB\xC3\xF6\xA6\x43\xA4\xA3\xA4\xB9\xB3\x5C\xC1\xF4\xC2\xC3.",  // 數據匯總相關列不允許隱藏.
     "Sum related column does not allowed to hide."},
    {"FMCOM69", "选中 %d 笔",
     "\xBF\xEF\xA4\xA4 %d \xB5\xA7",  // 選中 %d 筆
     "Checked %d records"},
};
// clang-format on

using Table = std::map<QLString, QLString, QLStringLess>;

// Owns the three lookup maps; MessageTables constructs it once and hands it out only as const, so
// nothing changes the maps after construction.
struct Tables {
  // Indexed directly by the language value, so the size of three must cover every value GetMessage
  // lets through its range check.
  Table byLanguage[3];

  // Fills all three maps from the same rows, so each code has an entry in every language or in
  // none.
  Tables() {
    // Walks the rows in array order; emplace does not replace an existing key, so a code listed
    // twice would keep the texts of its first row. FMCOM23 and FMCOM30 are distinct codes and get
    // distinct entries.
    for (const MessageRow& row : kMessages) {
      // The GB map takes the gb column, written as plain literals that the source encoding turns
      // into bytes.
      byLanguage[ltGB].emplace(row.code, row.gb);
      // The Big5 map takes the big5 column, whose escaped bytes stay the same whatever encoding
      // the source file is compiled with.
      byLanguage[ltBIG].emplace(row.code, row.big5);
      // The English map is stored under ltAnsi; texts keep their leading or trailing blank, as in
      // FMCOM01 and FMCOM33.
      byLanguage[ltAnsi].emplace(row.code, row.en);
    }
  }
};

// Built once on first use; the tables are never changed afterwards, so
// lookups need no lock.
const Tables& MessageTables() {
  // A function-local static is initialised exactly once even when several threads make the first
  // call together; the others wait until construction has finished.
  static const Tables tables;
  // Returned by const reference, so callers read the maps in place and cannot alter them.
  return tables;
}

}  // namespace

// Checks the language first so that the array index in the next step cannot fall outside
// byLanguage, then searches that language's map for the code.
QLString GetMessage(const QLString& code, int language) {
  // Relies on ltAnsi being the smallest and ltBIG the largest language value; language 3 or -1
  // returns the fixed prefix with the code appended. Because this returns before MessageTables is
  // called, a bad language never builds the tables.
  if (language < ltAnsi || language > ltBIG) return QLString("unknown message code:") + code;
  // The first call that passes the range check builds all three maps here.
  const Table& table = MessageTables().byLanguage[language];
  // A code not held by the pool, such as "FMCOM99" or a "BLPUB" code that was never renamed,
  // yields end().
  auto it = table.find(code);
  // A missing code gives an empty QLString, not an error; a found code returns the stored text by
  // value.
  return it == table.end() ? QLString() : it->second;
}

// Counts array rows with sizeof, fixed at compile time and without building the maps; with the
// rows as listed it is 65. It counts rows, not distinct codes, so it matches each map's size only
// while no code appears twice.
int MessagePoolSize() { return static_cast<int>(sizeof(kMessages) / sizeof(kMessages[0])); }
