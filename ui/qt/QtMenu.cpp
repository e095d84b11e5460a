/*
 * Turns a module's menu text into entries and the entries into Qt menus. ParseMenuText reads each
 * MENU record of the ONLINE-MENU section into depth, caption, name, command and enabled state.
 * AddMenus then walks the entries in order, keeping one open menu per depth, so each entry must
 * follow its parent in the text.
 */
#include "ui/qt/QtMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "core/QLIniPlus.h"
#include "ui/qt/QtText.h"

namespace {

bool IsEnabledStatus(const QLString& status) {
  QLString s = status.Trim().UpperCase();
  return s == "ENABLED" || s == "ENABLE";
}

}  // namespace

std::vector<TQtMenuEntry> ParseMenuText(const QLString& text) {
  QLIniPlus packet;
  packet.FromString(text);
  std::vector<TQtMenuEntry> entries;
  for (const QLProperty& record : packet.GetSection("ONLINE-MENU")) {
    if (!record.count("MENU")) continue;
    QLString path = record.GetValue("MENU");
    TQtMenuEntry entry;
    size_t depth = 0;
    while (depth < path.size() && path[depth] == '/') ++depth;
    entry.Depth = int(depth);
    QLString caption(path.substr(depth));
    entry.Separator = caption.Trim() == "-";
    entry.Caption = entry.Separator ? QString() : ToQt(caption);
    entry.Name = record.GetValue("NAME");
    entry.Command = record.GetValue("COMMAND").Trim();
    if (record.count("STATUS")) {
      entry.Enabled = IsEnabledStatus(record.GetValue("STATUS"));
    } else {
      // Pos counts from 1, with 0 for none. For "Menu11 STATUS=ENABLED" it gives 7, so the status
      // is read from index 14 ("ENABLED") and the name is cut to "Menu11".
      int at = entry.Name.Pos(" STATUS=");
      if (at > 0) {
        entry.Enabled = IsEnabledStatus(QLString(entry.Name.substr(size_t(at) - 1 + 8)));
        entry.Name = QLString(entry.Name.substr(0, size_t(at) - 1)).Trim();
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

void AddMenus(QMenuBar& bar, const std::vector<TQtMenuEntry>& entries,
              const std::function<void(const QLString& command)>& onCommand) {
  // The menu at each depth that the next deeper entry goes into.
  std::vector<QMenu*> open;
  for (size_t i = 0; i < entries.size(); ++i) {
    const TQtMenuEntry& entry = entries[i];
    // An entry becomes a submenu only when the very next entry stands deeper.
    const bool hasChildren = i + 1 < entries.size() && entries[i + 1].Depth > entry.Depth;
    if (entry.Depth == 0) {
      if (entry.Separator) continue;
      QMenu* menu = bar.addMenu(entry.Caption);
      menu->setEnabled(entry.Enabled);
      menu->setObjectName(ToQt(entry.Name));
      // A new top menu drops every deeper menu still open from the previous one.
      open.assign(1, menu);
      continue;
    }
    // Skips an entry whose parent depth has no open menu, such as a depth-2 line right after a
    // depth-0 one.
    if (int(open.size()) < entry.Depth || open[size_t(entry.Depth - 1)] == nullptr) continue;
    QMenu* parent = open[size_t(entry.Depth - 1)];
    // Closes deeper submenus, so a later entry cannot land in a sibling's submenu.
    open.resize(size_t(entry.Depth));
    if (entry.Separator) {
      parent->addSeparator();
      continue;
    }
    if (hasChildren) {
      QMenu* sub = parent->addMenu(entry.Caption);
      sub->setEnabled(entry.Enabled);
      open.push_back(sub);
      continue;
    }
    QAction* action = parent->addAction(entry.Caption);
    action->setObjectName(ToQt(entry.Name));
    action->setEnabled(entry.Enabled);
    const QLString command = entry.Command;
    // A blank command or NONE, in any case, leaves the entry without a handler. The action is the
    // connection's context, so the connection goes with the action.
    if (!command.empty() && command.UpperCase() != "NONE")
      QObject::connect(action, &QAction::triggered, action, [onCommand, command] { onCommand(command); });
  }
}
