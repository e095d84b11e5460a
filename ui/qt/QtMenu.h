#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "core/QLString.h"

class QMenuBar;
class QMenu;

// One line of a module's menu text (GetConfig: the packet "[ONLINE-MENU]",
// one record per line). The caption path's leading "/" marks how deep the
// entry stands: none for a menu of the menu bar, one for an entry of the
// menu above it, and so on; "/-" is a separator line. "&" before a letter
// (usually inside square brackets, "支付经办[&O]") is its accelerator, as
// Qt reads it too.
struct TQtMenuEntry {
  int Depth = 0;
  QString Caption;    // without the leading "/"
  bool Separator = false;
  bool Enabled = true;
  QLString Name;      // the item's identifier ("AP000001")
  QLString Command;   // handed back to CallFunc as "COMMAND=" + Command
};

// The entries of a menu text, in order. STATUS "ENABLED" or "ENABLE" (in
// any case) enables an entry, any other status disables it; a line that
// carries no STATUS of its own enables it, unless its NAME brings one
// ("Menu11 STATUS=ENABLED", where the " ;" before STATUS is missing).
// Lines that are no menu record (no MENU) are skipped.
std::vector<TQtMenuEntry> ParseMenuText(const QLString& text);

// Adds the menus of `entries` to `bar`; choosing an entry that carries a
// command calls `onCommand` with it. Separators and entries under a menu
// that is not there are skipped; an entry with entries below it becomes a
// submenu.
void AddMenus(QMenuBar& bar, const std::vector<TQtMenuEntry>& entries,
              const std::function<void(const QLString& command)>& onCommand);
