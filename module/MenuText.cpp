/*
 * Holds the module's menu as one compiled byte text and hands it out as a view that excludes the
 * terminating zero. Each COMMAND number in it matches a case of ChooseWindow. The separator lines
 * carry COMMAND=NONE, which ParseCommandNumber reads as 0, so choosing one of them opens nothing.
 */
#include "module/MenuText.h"

namespace {

// Compiled to GBK; the length is checked below, so an edit that changes a
// single byte does not build.
constexpr char kMenu[] =
    "[ONLINE-MENU]\r\n"
    "MENU=支付结算[&P] ;NAME=Menu11 STATUS=ENABLED\r\n"
    "MENU=/支付经办[&O] ;NAME=AP000001 ;COMMAND=1 ;STATUS=ENABLED\r\n"
    "MENU=/集中支付经办[&C] ;NAME=AP000029 ;COMMAND=13 ;STATUS=ENABLED\r\n"
    "MENU=/集中代扣经办[&K] ;NAME=AP000030 ;COMMAND=14 ;STATUS=ENABLED\r\n"
    "MENU=/集中代发经办[&L] ;NAME=AP000031 ;COMMAND=15 ;STATUS=ENABLED\r\n"
    "MENU=/集中代发工资经办[&S] ;NAME=AP000032 ;COMMAND=16 ;STATUS=ENABLED\r\n"
    "MENU=/批量支付经办[&B] ;NAME=AP000002 ;COMMAND=2 ;STATUS=ENABLED\r\n"
    "MENU=/代发工资经办[&6] ;NAME=AP000006 ;COMMAND=6 ;STATUS=ENABLED\r\n"
    "MENU=/代发经办[&7] ;NAME=AP000010 ;COMMAND=7 ;STATUS=ENABLED\r\n"
    "MENU=/代扣经办[&8] ;NAME=AP000011 ;COMMAND=8 ;STATUS=ENABLED\r\n"
    "MENU=/人行小额借记业务经办[&W] ;NAME=AP000013 ;COMMAND=17 ;STATUS=ENABLED\r\n"
    "MENU=/- ;COMMAND=NONE ;STATUS=ENABLED\r\n"
    "MENU=/支付审批[&A] ;NAME=AP000014 ;COMMAND=3 ;STATUS=ENABLED\r\n"
    "MENU=/银行票据打印[&P] ;NAME=AP000008 ;COMMAND=4 ;STATUS=ENABLED\r\n"
    "MENU=/- ;COMMAND=NONE ;STATUS=ENABLED\r\n"
    "MENU=/支付查询[&Q] ;NAME=AP000004 ;COMMAND=5 ;STATUS=ENABLED\r\n"
    "MENU=/跨境人民币限额查询[&T] ;NAME=AP000005 ;COMMAND=28 ;STATUS=ENABLED\r\n"
    "MENU=/- ;COMMAND=NONE ;STATUS=ENABLED\r\n"
    "MENU=/直联支付重发处理[&1] ;NAME=AP000025 ;COMMAND=9 ;STATUS=ENABLED\r\n"
    "MENU=/直联支付重发审批[&2] ;NAME=AP000026 ;COMMAND=10 ;STATUS=ENABLED\r\n"
    "MENU=/集中支付申请[&Z] ;NAME=AP000027 ;COMMAND=11 ;STATUS=ENABLED\r\n"
    "MENU=/ERP导入支付数据预处理[&E] ;NAME=AP000028 ;COMMAND=12 ;STATUS=ENABLED\r\n"
    "MENU=/境内外汇支付经办[&X] ;NAME=AP000035 ;COMMAND=18 ;STATUS=ENABLED\r\n"
    "MENU=/境内外汇批量支付经办[&5] ;NAME=AP000036 ;COMMAND=19 ;STATUS=ENABLE\r\n"
    "MENU=/- ;COMMAND=NONE ;STATUS=ENABLED\r\n"
    "MENU=/联动支付经办[&6] ;NAME=AP000041 ;COMMAND=20 ;STATUS=ENABLED\r\n"
    "MENU=/批量联动支付经办[&7] ;NAME=AP000042 ;COMMAND=21 ;STATUS=ENABLED\r\n"
    "MENU=/集中联动支付经办[&8] ;NAME=AP000043 ;COMMAND=22 ;STATUS=ENABLED\r\n"
    "MENU=/集中联动支付申请受理[&9] ;NAME=AP000044 ;COMMAND=23 ;STATUS=ENABLED\r\n"
    "MENU=/- ;COMMAND=NONE ;STATUS=ENABLED\r\n"
    "MENU=/网银互联支付经办[&6] ;NAME=AP000046 ;COMMAND=24 ;STATUS=ENABLED\r\n"
    "MENU=/批量网银互联支付经办[&7] ;NAME=AP000047 ;COMMAND=25 ;STATUS=ENABLED\r\n"
    "MENU=/集中网银互联支付经办[&8] ;NAME=AP000048 ;COMMAND=26 ;STATUS=ENABLED\r\n"
    "MENU=/集中网银互联支付申请受理[&9] ;NAME=AP000049 ;COMMAND=27 ;STATUS=ENABLED\r\n";

// The left side subtracts the terminating zero that sizeof counts. ModuleGetConfig sizes its
// block, and the caller's buffer, as kMenuTextLength + 1, so a text that drifted from this length
// would leave the buffer without its closing zero.
static_assert(sizeof kMenu - 1 == kMenuTextLength, "the menu text is a fixed 2198-byte GBK text");

}  // namespace

// kMenu has static storage, so the view stays valid for the life of the library. Callers must not
// rely on a zero after the last byte of the view.
std::string_view MenuText() { return std::string_view(kMenu, sizeof kMenu - 1); }
