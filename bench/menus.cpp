// Menus: a main menu of 400 items (25 menus of 16, with separators) and 225 shortcuts built from
// its table, and 300 commands enabled and disabled, headless and as a real GtkMenuBar when a
// display is there. Peers: the same menu bar made with plain GTK calls, and enabling by walking the
// menus instead of the command index.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/views/key_values.h"
#include "tests/support/recording_window.h"
#include "ui/window/menus.h"

namespace {

// Times building a menu bar and switching its commands on and off. MakeTable produces one constant
// table that the builds and enabling runs share. BuildAndDestroy and Enable take a backend owned
// by the caller, install it before opening a window, name that window as menu owner, run the timed
// loop, then undo these steps before the backend goes out of scope. The plain GTK peer skips the
// menu classes and reads the same rows itself, so both sides build from equal data.
struct Table {
  std::vector<LMenuTableRow> rows;
  std::vector<LShortcutRow> keys;
  std::vector<std::string> titles;
};

// Built on the first call and kept for the process, so the cost falls outside the timed loops. A
// row with -1 and a title opens a menu, -1 without a title ends it, 0 is a separator, and a
// positive number is a command.
const Table& MakeTable() {
  static Table t = [] {
    Table t;
    // Rows keep c_str pointers into these strings, so the vector must not reallocate while it
    // fills. 25 menu titles and 400 item titles make 425, which fits in 500; raise the reserve
    // before adding more than that. Returning the table keeps the vector's buffer, and so the
    // pointers.
    t.titles.reserve(500);
    int command = 1000;
    for (int m = 0; m < 25; ++m) {
      t.titles.push_back("Menu " + std::to_string(m));
      t.rows.push_back({-1, t.titles.back().c_str(), 0});
      for (int i = 0; i < 16; ++i) {
        t.titles.push_back("&Command " + std::to_string(command));
        t.rows.push_back({command, t.titles.back().c_str(), 0});
        if (t.keys.size() < 225) {
          // Letters and digits with Ctrl, Ctrl+Shift, Ctrl+Alt and Ctrl+Alt+Shift.
          static const uint32_t mods[] = {kLKeyCommand, kLKeyCommand | kLKeyShift, kLKeyCommand | kLKeyOption,
                                          kLKeyCommand | kLKeyOption | kLKeyShift, kLKeyCommand | kLKeyControl,
                                          kLKeyControl | kLKeyShift, kLKeyControl | kLKeyOption};
          size_t n = t.keys.size();
          // 36 characters per modifier set: n = 40 gives mods[1] with 'E', and n = 30 gives
          // mods[0] with '4'. The last n, 224, uses mods[6], the final entry, so more than 252
          // shortcuts would need another set.
          uint32_t ch = n % 36 < 26 ? 'A' + n % 36 : '0' + n % 36 - 26;
          t.keys.push_back({mods[n / 36] | ch, 0, 0, command});
        }
        ++command;
        if (i == 7) t.rows.push_back({0, nullptr, 0});
      }
      t.rows.push_back({-1, nullptr, 0});
    }
    return t;
  }();
  return t;
}

void BuildAndDestroy(benchmark::State& state, LBackend* backend) {
  LInstallBackend(backend);
  RecordingWindow window;
  window.Open();
  LMainMenu::SetOwner(&window);
  const Table& t = MakeTable();
  for (auto _ : state) {
    LMainMenu::BuildFromTable(t.rows.data(), static_cast<int>(t.rows.size()), t.keys.data(), static_cast<int>(t.keys.size()));
    // Taking the menu down is kept off the clock, so the reported time is that of BuildFromTable.
    state.PauseTiming();
    LMainMenu::Install(nullptr);
    state.ResumeTiming();
  }
  LMainMenu::SetOwner(nullptr);
  window.Destroy();
  LInstallBackend(nullptr);
}

void Enable(benchmark::State& state, LBackend* backend, bool walk) {
  LInstallBackend(backend);
  RecordingWindow window;
  window.Open();
  LMainMenu::SetOwner(&window);
  const Table& t = MakeTable();
  LMainMenu::BuildFromTable(t.rows.data(), static_cast<int>(t.rows.size()), t.keys.data(), static_cast<int>(t.keys.size()));
  // Flipped after each pass, so a pass asks for the opposite state to the one before it and does
  // not just repeat a setting already made.
  bool on = false;
  // The walk the index saves: every item of every menu looked at for each command.
  std::function<void(LCocoaMenu*, int, bool)> walkEnable = [&](LCocoaMenu* m, int command, bool flag) {
    for (LCocoaMenuItem* i : m->Items()) {
      // There is no early exit on a match, so one pass over 300 commands compares tags at least
      // 300 x 400 = 120,000 times.
      if (i->Tag() == command) i->SetEnabled(flag);
      if (i->Submenu()) walkEnable(i->Submenu(), command, flag);
    }
  };
  for (auto _ : state) {
    // Covers 1000 to 1299, all of which exist, since the table numbers its commands 1000 to 1399.
    for (int c = 1000; c < 1300; ++c) {
      if (walk)
        walkEnable(LMainMenu::Get().m_menu, c, on);
      else
        LMainMenu::EnableCommand(c, on);
    }
    on = !on;
  }
  LMainMenu::SetOwner(nullptr);
  window.Destroy();
  LInstallBackend(nullptr);
}

bool HaveDisplay(benchmark::State& state) {
  if (getenv("DISPLAY")) return true;
  // The caller must return without entering its loop once the run is marked as skipped.
  state.SkipWithError("no display");
  return false;
}

void BM_BuildMenu400Headless(benchmark::State& state) {
  LHeadlessBackend backend;
  BuildAndDestroy(state, &backend);
}
BENCHMARK(BM_BuildMenu400Headless)->Unit(benchmark::kMillisecond);

void BM_BuildMenu400Gtk(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  LGtkBackend backend;
  BuildAndDestroy(state, &backend);
}
BENCHMARK(BM_BuildMenu400Gtk)->Unit(benchmark::kMillisecond);

// The peer: the same bar of GtkMenuItems with accelerator labels, made with plain GTK calls.
void BM_BuildMenu400PlainGtk(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  LGtkBackend backend;
  const Table& t = MakeTable();
  for (auto _ : state) {
    GtkWidget* bar = gtk_menu_bar_new();
    // Turns the floating reference into one owned here, so the bar stays valid through
    // gtk_widget_destroy until the unref below releases it.
    g_object_ref_sink(bar);
    GtkWidget* menu = nullptr;
    size_t key = 0;
    for (const LMenuTableRow& r : t.rows) {
      if (r.command == -1 && r.title) {
        GtkWidget* top = gtk_menu_item_new_with_label(r.title);
        menu = gtk_menu_new();
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
      } else if (r.command > 0) {
        GtkWidget* item = gtk_menu_item_new_with_label(r.title);
        // One cursor is enough because the shortcuts were added in the same order as the commands;
        // it stops moving after the 225th. The mask on the key keeps the character and drops the
        // modifier bits.
        if (key < t.keys.size() && t.keys[key].command == r.command) {
          gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))),
                                    gdk_unicode_to_keyval(t.keys[key].key & 0xffff), GDK_CONTROL_MASK);
          ++key;
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
      } else if (r.command == 0) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
      }
    }
    state.PauseTiming();
    gtk_widget_destroy(bar);
    g_object_unref(bar);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildMenu400PlainGtk)->Unit(benchmark::kMillisecond);

void BM_Enable300CommandsHeadless(benchmark::State& state) {
  LHeadlessBackend backend;
  Enable(state, &backend, false);
}
BENCHMARK(BM_Enable300CommandsHeadless)->Unit(benchmark::kMicrosecond);

// Same table, backend and command range as the indexed run, so the two times differ by how the
// item is found.
void BM_Enable300CommandsByWalkingHeadless(benchmark::State& state) {
  LHeadlessBackend backend;
  Enable(state, &backend, true);
}
BENCHMARK(BM_Enable300CommandsByWalkingHeadless)->Unit(benchmark::kMicrosecond);

void BM_Enable300CommandsGtk(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  LGtkBackend backend;
  Enable(state, &backend, false);
}
BENCHMARK(BM_Enable300CommandsGtk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
