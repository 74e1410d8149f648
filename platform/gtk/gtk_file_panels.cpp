// The save, open and folder panels of the GTK backend: GtkFileChooserDialog, one filter per file-type
// group (each extension in both cases, since GTK's patterns match case), started in the given
// folder with the proposed name.

#include <gtk/gtk.h>

#include <cctype>

#include "platform/gtk/gtk_backend.h"

GtkWidget* LGtkWindowWidget(LWindowPeer* peer);

namespace {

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
