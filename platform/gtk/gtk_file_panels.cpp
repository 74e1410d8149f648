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
  // GTK sizes a chooser without a saved size by its font (45 lines high: taller than a 768-point
  // screen); it is kept within the smallest screen the program is made for, and within the
  // screen it is on, with room for its title bar.
  g_signal_connect(dialog, "size-allocate", G_CALLBACK((+[](GtkWidget* w, GdkRectangle*, gpointer) {
    GdkRectangle area{0, 0, kGtkFilePanelScreenWidth, kGtkFilePanelScreenHeight};
    if (GdkWindow* window = gtk_widget_get_window(w))
      if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(window), window))
        gdk_monitor_get_workarea(monitor, &area);
    const int most = std::min(area.width, kGtkFilePanelScreenWidth) - 16;
    const int highest = std::min(area.height, kGtkFilePanelScreenHeight) - kGtkFilePanelTitleRoom;
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(w), &width, &height);
    if (width > most || height > highest) gtk_window_resize(GTK_WINDOW(w), std::min(width, most), std::min(height, highest));
  })), nullptr);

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
