// The letters over every window a command of the main window opens, on the real display: every
// button underlines a letter, and no two controls of a window, nor two items of a menu, underline
// the same one, so that Alt with the letter presses the button at once, however many Tabs away
// it stands.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/mnemonics.h"
#include "tests/platform/gtk/window_walk.h"

namespace {

class GtkWindowKeysTest : public GtkTest {};

// The underlined letters of a shown window, each with the texts that underline it, and the
// buttons with a letter in their text that underline none. A button's letter is its label's; a
// field label's its own; a tab's its tab label's. Tool bar items, which show an icon over their
// text, answer the window's shortcut keys instead.
struct WindowKeysLetters {
  std::map<guint, std::vector<std::string>> texts;
  std::vector<std::string> without;
};
std::string WindowKeysPlain(const char* text) {
  std::string plain = text ? text : "";
  plain.erase(std::remove(plain.begin(), plain.end(), '_'), plain.end());
  return plain;
}
void WindowKeysLabelLetter(GtkWidget* label, WindowKeysLetters& letters) {
  if (!label || !GTK_IS_LABEL(label)) return;
  const guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(label));
  if (key != GDK_KEY_VoidSymbol) letters.texts[gdk_keyval_to_lower(key)].push_back(gtk_label_get_text(GTK_LABEL(label)));
}
void WindowKeysLettersIn(GtkWidget* widget, WindowKeysLetters& letters) {
  if (!gtk_widget_is_drawable(widget)) return;
  if (GTK_IS_BUTTON(widget)) {
    const char* text = gtk_button_get_label(GTK_BUTTON(widget));
    const std::string plain = WindowKeysPlain(text);
    if (!text || std::none_of(plain.begin(), plain.end(), [](char c) { return LIsMnemonicCharacter(c); })) return;
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
    if (label && GTK_IS_LABEL(label) && gtk_label_get_mnemonic_keyval(GTK_LABEL(label)) != GDK_KEY_VoidSymbol)
      WindowKeysLabelLetter(label, letters);
    else
      letters.without.push_back(plain);
    return;
  }
  if (GTK_IS_LABEL(widget)) WindowKeysLabelLetter(widget, letters);
  if (GTK_IS_NOTEBOOK(widget))
    for (int i = 0; i < gtk_notebook_get_n_pages(GTK_NOTEBOOK(widget)); ++i)
      WindowKeysLabelLetter(gtk_notebook_get_tab_label(GTK_NOTEBOOK(widget), gtk_notebook_get_nth_page(GTK_NOTEBOOK(widget), i)),
                            letters);
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l; l = l->next) WindowKeysLettersIn(GTK_WIDGET(l->data), letters);
    g_list_free(children);
  }
}
// The faults of one set of letters, each named after where it is.
void WindowKeysLetterFaults(const std::string& where, const WindowKeysLetters& letters, std::vector<std::string>& faults) {
  for (const auto& [key, texts] : letters.texts)
    if (texts.size() > 1) {
      std::string shared;
      for (const std::string& t : texts) shared += (shared.empty() ? "\"" : ", \"") + t + "\"";
      faults.push_back(where + ": " + shared + " share '" + gdk_keyval_name(key) + "'");
    }
  for (const std::string& text : letters.without) faults.push_back(where + ": \"" + text + "\" underlines no letter");
}
// The items of a menu (a menu bar or a menu): each with a letter in its title underlines one,
// unique in the menu; each submenu the same.
void WindowKeysMenuFaults(GtkWidget* menu, const std::string& where, std::vector<std::string>& faults, int& menus) {
  ++menus;
  WindowKeysLetters letters;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* l = items; l; l = l->next) {
    if (!GTK_IS_MENU_ITEM(l->data) || GTK_IS_SEPARATOR_MENU_ITEM(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data)))
      continue;
    GtkMenuItem* item = GTK_MENU_ITEM(l->data);
    const std::string title = WindowKeysPlain(gtk_menu_item_get_label(item));
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    if (label && GTK_IS_LABEL(label) && gtk_label_get_mnemonic_keyval(GTK_LABEL(label)) != GDK_KEY_VoidSymbol)
      WindowKeysLabelLetter(label, letters);
    else if (std::any_of(title.begin(), title.end(), [](char c) { return LIsMnemonicCharacter(c); }))
      letters.without.push_back(title);
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(item)) WindowKeysMenuFaults(submenu, where + " > " + title, faults, menus);
  }
  g_list_free(items);
  WindowKeysLetterFaults(where, letters, faults);
}

TEST_F(GtkWindowKeysTest, EveryButtonAndMenuItemUnderlinesALetterOfItsOwn) {
  std::vector<std::string> faults;
  {
    LWindowWalk walk;
    ASSERT_TRUE(walk.Open());
    auto* top = GTK_WINDOW(LGtkWindowWidget(walk.Main().m_platformWindow->Peer()));
    auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(top), "qm-menu-bar"));
    ASSERT_TRUE(bar);
    int menus = 0;
    WindowKeysMenuFaults(bar, "menu bar", faults, menus);
    EXPECT_GT(menus, 9);
  }
  size_t seen = 0;
  LWindowWalk::WalkEveryCommand(*this, [&](const LWalkedWindow& walked) {
    // GTK's own file chooser keeps GTK's letters.
    if (GTK_IS_FILE_CHOOSER_DIALOG(walked.gtk)) return;
    ++seen;
    WindowKeysLetters letters;
    WindowKeysLettersIn(GTK_WIDGET(walked.gtk), letters);
    WindowKeysLetterFaults(std::to_string(walked.command) + " \"" + walked.title + "\"", letters, faults);
  });
  EXPECT_GT(seen, 30u);
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
