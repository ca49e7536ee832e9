// A popup menu: entries with text, check marks, separators, disabled
// entries and nested menus. The window backend shows it; choosing an entry
// answers its id.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vemo::gui {

struct Menu;

struct MenuEntry {
  std::string text;
  int id = -1;  // answered when chosen; entries with a submenu are not chosen
  bool checked = false;
  bool enabled = true;
  bool separator = false;
  std::shared_ptr<Menu> submenu;
};

struct Menu {
  std::vector<MenuEntry> entries;

  MenuEntry& add(std::string text, int id, bool checked = false) {
    MenuEntry entry;
    entry.text = std::move(text);
    entry.id = id;
    entry.checked = checked;
    entries.push_back(std::move(entry));
    return entries.back();
  }
  void addSeparator() {
    MenuEntry entry;
    entry.separator = true;
    entries.push_back(std::move(entry));
  }
};

}  // namespace vemo::gui
