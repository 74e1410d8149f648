// The save, open and folder panels of the GTK backend: GtkFileChooserDialog, one filter per file-type
// group (each extension in both cases, since GTK's patterns match case), started in the given
// folder with the proposed name.

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>

#include "platform/gtk/gtk_backend.h"

GtkWidget* LGtkWindowWidget(LWindowPeer* peer);

namespace {

// The smallest screen the program is made for, in points, and the room a title bar takes above.
constexpr int kGtkFilePanelScreenWidth = 1366, kGtkFilePanelScreenHeight = 768, kGtkFilePanelTitleRoom = 48;

std::string Cased(const std::string& text, int (*change)(int)) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool LGtkBackend::RunFilePanel(const LFilePanelRequest& request, LWindowPeer* parent, LFilePanelAnswer* answer) {
  if (!m_usable) return false;
  bool save = request.kind == LFilePanelRequest::kSave;
  bool open = request.kind == LFilePanelRequest::kOpen;
  GtkWindow* parentWindow = parent ? GTK_WINDOW(LGtkWindowWidget(parent)) : nullptr;
  const char* ok = !request.prompt.empty() ? request.prompt.c_str() : save ? "_Save" : open ? "_Open" : "_Choose";
  GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : open ? GTK_FILE_CHOOSER_ACTION_OPEN
                                       : GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(request.title.c_str(), parentWindow, action, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, ok, GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (!open) gtk_file_chooser_set_create_folders(chooser, request.allowNewFolders);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!request.startFolder.empty()) gtk_file_chooser_set_current_folder(chooser, request.startFolder.c_str());
  std::vector<GtkFileFilter*> filters;
  for (const LFilePanelGroup& group : request.groups) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, group.name.c_str());
    if (group.extensions.empty()) gtk_file_filter_add_pattern(filter, "*");
    for (const std::string& extension : group.extensions) {
      gtk_file_filter_add_pattern(filter, ("*." + Cased(extension, tolower)).c_str());
      gtk_file_filter_add_pattern(filter, ("*." + Cased(extension, toupper)).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the floating reference
    filters.push_back(filter);
  }
  if (request.group >= 0 && request.group < static_cast<int>(filters.size())) {
    gtk_file_chooser_set_filter(chooser, filters[static_cast<size_t>(request.group)]);
  }
  if (save && !request.name.empty()) gtk_file_chooser_set_current_name(chooser, request.name.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), parentWindow ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  // GTK sizes a chooser by the size it saved last (which another program, on a larger screen, may
  // have saved) or, without one, by its font (45 lines high: taller than a 768-point screen). Its
  // largest size is set before it is shown, within the smallest screen the program is made for and
  // within the work area of the screen it opens on, with room for its title bar: GTK then makes
  // the window no larger from the first, and the window manager keeps it so. (A resize once it is
  // shown would leave it too large on the screen until the window manager takes the request.)
  GdkDisplay* display = gtk_widget_get_display(dialog);
  GdkMonitor* monitor = nullptr;
  if (GdkWindow* shown = parentWindow ? gtk_widget_get_window(GTK_WIDGET(parentWindow)) : nullptr)
    monitor = gdk_display_get_monitor_at_window(display, shown);
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, kGtkFilePanelScreenWidth, kGtkFilePanelScreenHeight};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  // Never below the chooser's own smallest size, which GTK would not draw it in.
  GtkRequisition smallest{};
  gtk_widget_get_preferred_size(dialog, &smallest, nullptr);
  GdkGeometry largest{};
  largest.max_width = std::max(smallest.width, std::min(area.width, kGtkFilePanelScreenWidth) - 16);
  largest.max_height = std::max(smallest.height, std::min(area.height, kGtkFilePanelScreenHeight) - kGtkFilePanelTitleRoom);
  gtk_window_set_geometry_hints(GTK_WINDOW(dialog), nullptr, &largest, GDK_HINT_MAX_SIZE);

  bool chosen = false;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    char* path = gtk_file_chooser_get_filename(chooser);
    if (path) {
      answer->path = path;
      g_free(path);
      GtkFileFilter* shown = gtk_file_chooser_get_filter(chooser);
      answer->group = 0;
      for (size_t i = 0; i < filters.size(); ++i) {
        if (filters[i] == shown) answer->group = static_cast<int>(i);
      }
      chosen = true;
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}
