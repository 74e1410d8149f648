// The filter-list parser, then the folder chooser, the save panel with its extension questions and
// the open-file panel.

#include "ui/window/file_panels.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/os/standard_folders.h"
#include "foundation/text/unicode.h"
#include "platform/backend/backend.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

namespace {

// Counts the terminating NUL, so the longest path that fits is 259 bytes.
constexpr size_t kPathSize = 260;

// The window a panel goes above: the owner's top-level window, shown first when it is hidden.
LWindowPeer* ParentOf(LCocoaView* owner) {
  // Without a view in a window there is nothing to stand above, and the backend gets a null
  // parent.
  if (!owner || !owner->Window()) return nullptr;
  LWindow* window = LWindowOfView(owner);
  // An embedded window shares its parent's platform window, so the climb to the top level comes
  // before the platform window is looked at.
  if (window && !window->m_topLevel) window = window->GetTopLevelWindow();
  if (window && window->m_platformWindow) {
    if (!window->m_platformWindow->IsVisible()) window->Show(true);
    return window->m_platformWindow->Peer();
  }
  // Reached when the view's window has no LWindow with a platform window behind it; the native
  // window that holds the view then serves as the parent.
  return owner->Window()->Peer();
}

// Runs the panel; a chosen path too long for the 260-byte buffers is refused with a message.
bool RunPanel(LCocoaView* owner, const LFilePanelRequest& request, LFilePanelAnswer* answer) {
  // No backend gives the same answer as a cancelled panel, so callers need no separate case for
  // it.
  LBackend* backend = LGetBackend();
  if (!backend) return false;
  LWindowPeer* parent = ParentOf(owner);
  // The lock encloses just the modal call and is released on both outcomes, before the message box
  // below can open.
  LEnterModalMenuLock();
  bool chosen = backend->RunFilePanel(request, parent, answer);
  LLeaveModalMenuLock();
  // A path of 259 bytes passes and one of 260 is refused, because the NUL needs the last byte. The
  // refused path stays in answer, so callers must go by the returned value and not by
  // answer->path.
  if (chosen && answer->path.size() >= kPathSize) {
    LMessageBox box(owner,
                    "The path of the chosen file or folder is longer than 259 bytes, which is more than "
                    "Quillmere can keep. Choose one in a folder with a shorter path.",
                    "Path Too Long");
    box.m_style = kLAlertCritical;
    box.Show();
    return false;
  }
  return chosen;
}

// RunPanel has already turned away chosen paths that would not fit, so the truncating copy is a
// bound on the write here and does not shorten a chosen path. The out buffer must hold kPathSize
// bytes.
void CopyPath(char* out, const std::string& path) { LCopyUtf8Truncated(out, path.c_str(), kPathSize); }

std::string FolderPart(const char* path) {
  LShortString folder;
  LGetFolderPath(folder, path);
  return folder.c_str();
}

// An empty path counts as missing without asking the file system, which lets callers pass an unset
// folder straight in.
bool Exists(const std::string& folder) { return !folder.empty() && LDirectoryExists(folder.c_str()); }

// Documents, made (0700, private like every folder of the program) when it is missing.
std::string DocumentsFolder() {
  // An empty result means that the system named no folder; the request then carries no start
  // folder.
  LShortString folder;
  if (!LGetUserFolder(folder, kLDocumentDirectory, "Documents")) return "";
  if (!LDirectoryExists(folder.c_str())) LCreateFolderPath(folder.c_str());
  return folder.c_str();
}

}  // namespace

// Appends to the vectors, so callers pass empty ones. Each group adds one name and exactly one
// index, which keeps groupNames and typeIndices parallel. For "Tables\0*.csv;*.txt\0All\0*.*\0\0"
// with default "txt", fileTypes becomes csv, txt, typeIndices becomes 0, -1, and a defaultGroup of
// 0 becomes 1.
void LParseFileFilter(std::vector<std::string>* fileTypes, std::vector<int>* typeIndices,
                      std::vector<std::string>* groupNames, const char* defaultExtension, int* defaultGroup,
                      float* widestName, const char* filterList) {
  if (!filterList || !*filterList) return;
  const char* wanted = defaultExtension ? defaultExtension : "";
  if (*wanted == '.') ++wanted;
  LBackend* backend = LGetBackend();
  // Measuring is optional: without text metrics the groups are still parsed and *widestName keeps
  // its value.
  LTextMetrics* metrics = backend ? backend->TextMetrics() : nullptr;
  const char* at = filterList;
  int group = 0;
  while (*at) {
    const char* name = at;
    const char* patterns = name + strlen(name) + 1;
    // A name without a pattern text ends the list. Leaving before the counter and the push keeps a
    // half-given pair out of the results.
    if (!*patterns) break;
    ++group;
    groupNames->push_back(name);
    if (metrics) {
      double width = 0, height = 0;
      metrics->MeasureSystemText(name, &width, &height);
      *widestName = std::max(*widestName, static_cast<float>(width));
    }
    bool first = true;
    // The search stops at the NUL that ends this group's patterns, so it cannot run into the next
    // group's name.
    const char* pattern = strstr(patterns, "*.");
    while (pattern) {
      const char* start = pattern + 2;
      const char* end = strchr(start, ';');
      // Takes the text between "*." and the next semicolon, or up to the NUL for the last pattern:
      // "*.csv;*.txt" gives csv, then txt.
      std::string extension = end ? std::string(start, static_cast<size_t>(end - start)) : std::string(start);
      if (extension != "*") {
        // The test for less than 1 makes the first matching group win and leaves a group preset by
        // the caller alone. An empty default extension matches nothing.
        if (*defaultGroup < 1 && *wanted && strcasecmp(extension.c_str(), wanted) == 0) *defaultGroup = group;
        // Taken before the push below, so the current size is the position this extension is about
        // to get.
        if (first) typeIndices->push_back(static_cast<int>(fileTypes->size()));
        fileTypes->push_back(extension);
      } else if (first) {
        typeIndices->push_back(-1);
      }
      first = false;
      if (!end) break;
      pattern = strstr(end + 1, "*.");
    }
    if (first) typeIndices->push_back(-1);  // a group without a pattern offers all files
    // Steps over the NUL to the next name. The list must end with an empty name, since that is
    // what stops the outer loop.
    at = patterns + strlen(patterns) + 1;
  }
}

// Turns the flat extension list back into one list per group. With fileTypes csv, txt, pdf and
// typeIndices 0, 2, the first group gets positions 0 and 1 and the second gets position 2.
std::vector<LFilePanelGroup> LFileFilterGroups(const std::vector<std::string>& fileTypes,
                                               const std::vector<int>& typeIndices,
                                               const std::vector<std::string>& groupNames) {
  std::vector<LFilePanelGroup> groups;
  for (size_t g = 0; g < groupNames.size() && g < typeIndices.size(); ++g) {
    LFilePanelGroup group;
    group.name = groupNames[g];
    int begin = typeIndices[g];
    // A group with index -1 is still added, with no extensions, so positions in the result match
    // those in groupNames.
    if (begin >= 0) {
      int end = g + 1 < typeIndices.size() && typeIndices[g + 1] >= 0 ? typeIndices[g + 1]
                                                                       : static_cast<int>(fileTypes.size());
      // The second bound keeps the reads inside fileTypes even when an index lies beyond its end.
      for (int i = begin; i < end && i < static_cast<int>(fileTypes.size()); ++i) {
        group.extensions.push_back(fileTypes[static_cast<size_t>(i)]);
      }
    }
    groups.push_back(group);
  }
  return groups;
}

bool LChooseFolder(LCocoaView* owner, std::string* path, const char* title, bool allowNewFolders, const char* prompt,
                   const char* startFolder) {
  LFilePanelRequest request;
  request.kind = LFilePanelRequest::kChooseFolder;
  request.title = title ? title : "";
  // An empty prompt is treated like a null one.
  request.prompt = prompt && *prompt ? prompt : "Choose";
  request.allowNewFolders = allowNewFolders;
  // The null test must come first, because Exists builds a string from the pointer.
  if (startFolder && Exists(startFolder)) {
    request.startFolder = startFolder;
  } else if (path && Exists(*path)) {
    request.startFolder = *path;
  } else {
    request.startFolder = DocumentsFolder();
  }
  LFilePanelAnswer answer;
  // An answer without a path counts as no choice, so *path is never replaced by an empty text.
  if (!RunPanel(owner, request, &answer) || answer.path.empty()) return false;
  if (path) *path = answer.path;
  return true;
}

bool LShowSaveFileDialog(LCocoaView* owner, std::string* filePath, const char* title, std::string* folder,
                         const char* filterList, const char* defaultExtension, int* chosenGroup) {
  const char* extension = defaultExtension ? defaultExtension : "";
  // Each pass builds its request anew from filePath and folder. Both are written only after the
  // choice is accepted, so a repeated panel starts from the caller's original values.
  for (;;) {
    LFilePanelRequest request;
    request.kind = LFilePanelRequest::kSave;
    request.title = title ? title : "";
    std::string start = folder ? *folder : "";
    // A proposed path with a folder of its own overrides the folder argument; a path that yields
    // no folder leaves that argument in force.
    if (filePath && !filePath->empty()) {
      std::string own = FolderPart(filePath->c_str());
      if (!own.empty()) start = own;
    }
    if (Exists(start)) request.startFolder = start;

    std::vector<std::string> types;
    std::vector<int> indices;
    std::vector<std::string> names;
    int defaultGroup = 0;
    float widest = 0;
    LParseFileFilter(&types, &indices, &names, extension, &defaultGroup, &widest, filterList);
    // A filter made up of "*.*" groups alone yields no types, so no groups are offered and the
    // group reported below is 0.
    if (!names.empty() && !types.empty()) {
      request.groups = LFileFilterGroups(types, indices, names);
      // Turns the 1-based group into the panel's 0-based one: 3 becomes 2, and 0, meaning no
      // match, becomes 0, the first group.
      request.group = std::max(defaultGroup, 1) - 1;
    }

    // The folder is cut off first and the extension second, so "/a/report.txt" with default "pdf"
    // proposes "report.pdf".
    LShortString name;
    LShortString fileName;
    if (filePath && !filePath->empty()) {
      LGetFileName(fileName, filePath->c_str());
      LGetFileTitle(name, fileName.c_str());
    }
    std::string proposed = name.IsEmpty() ? "Untitled" : name.c_str();
    if (*extension) {
      // The default extension may come with or without its dot; "pdf" and ".pdf" both give
      // "Untitled.pdf".
      if (*extension != '.') proposed += '.';
      proposed += extension;
    }
    request.name = proposed;

    LFilePanelAnswer answer;
    if (!RunPanel(owner, request, &answer) || answer.path.empty()) return false;
    // Written on every pass, before the extension questions, so a repeated selection overwrites
    // the earlier group.
    if (chosenGroup) *chosenGroup = request.groups.empty() ? 0 : answer.group + 1;

    if (*extension) {
      LShortString chosen;
      LGetFileExtension(chosen, answer.path.c_str());
      // 3 stands for acceptance and is what remains when no question is asked; 1 repeats the panel
      // and 2 gives up.
      int reply = 3;
      if (chosen.IsEmpty()) {
        reply = LShowThreeButtonBox(owner,
                                    "You provided a file without an extension. Would you like to repeat the "
                                    "selection so you could add one?",
                                    "Selection Has No File Extension", "Repeat Selection",
                                    "Proceed Without An Extension", "Cancel");
      } else if (types.size() <= 1) {
        // The chosen extension carries its dot, so the dot is skipped when the default has none:
        // ".PDF" against "pdf" compares as "PDF" and matches. The text is not empty in this
        // branch, so the step stays inside it. Having no filter also leads here, as it leaves
        // types empty.
        const char* compared = *extension == '.' ? chosen.c_str() : chosen.c_str() + 1;
        if (strcasecmp(compared, extension) != 0) {
          char text[600];
          // A very long extension is cut to fit the message and does not overrun the buffer; the
          // same holds for the button text below.
          snprintf(text, sizeof text,
                   "You provided a file with \"%s\" extension while the default is \"%s\". Would you like to "
                   "repeat the selection?",
                   chosen.c_str(), extension);
          char use[300];
          snprintf(use, sizeof use, "Use %s", chosen.c_str());
          reply = LShowThreeButtonBox(owner, text, "Selection Has Different File Extension", "Repeat Selection", use,
                                      "Cancel");
        }
      }
      if (reply == 1) continue;  // the panel again, with the same arguments
      if (reply == 2) return false;
    }
    if (filePath) *filePath = answer.path;
    if (folder) *folder = FolderPart(answer.path.c_str());
    return true;
  }
}

bool LAskSaveFilePath(LCocoaView* owner, std::string* filePath, const char* title, std::string* folder,
                      const char* filterList, const char* defaultExtension) {
  return LShowSaveFileDialog(owner, filePath, title, folder, filterList, defaultExtension, nullptr);
}

bool LAskExportFilePath(LCocoaView* owner, std::string* filePath, const char* title, const char* defaultExtension) {
  std::string folder = filePath ? FolderPart(filePath->c_str()) : "";
  if (!Exists(folder)) {
    LShortString desktop;
    folder = LGetUserFolder(desktop, kLDesktopDirectory, "Desktop") ? LUtf8Truncated(desktop.c_str(), kPathSize) : "";
  }
  // The folder is a local string, so the chosen file's folder is not reported to the caller. The
  // null filter leaves no types, so an extension other than the default is always questioned.
  return LShowSaveFileDialog(owner, filePath, title, &folder, nullptr, defaultExtension, nullptr);
}

bool LShowOpenFileDialog(LCocoaView* owner, std::string* path, const char* title, std::string* folder,
                         const char* filterList, const char* defaultExtension, const char* prompt, int* groupIndex) {
  LFilePanelRequest request;
  request.kind = LFilePanelRequest::kOpen;
  request.title = title ? title : "";
  if (prompt && *prompt) request.prompt = prompt;
  if (folder && Exists(*folder)) request.startFolder = *folder;
  std::vector<std::string> types;
  std::vector<int> indices;
  std::vector<std::string> names;
  // A group of 1 or more passed in survives the parser, which replaces only smaller values; the
  // default extension therefore decides just when the caller has no preference.
  int defaultGroup = groupIndex ? *groupIndex : 0;
  float widest = 0;
  LParseFileFilter(&types, &indices, &names, defaultExtension, &defaultGroup, &widest, filterList);
  if (!names.empty() && !types.empty()) {
    request.groups = LFileFilterGroups(types, indices, names);
    // A remembered group may exceed the present filter, so it is held to the range first: with
    // three groups, 7 becomes 3 and then 2, while 0 becomes 1 and then 0.
    request.group = std::min(std::max(defaultGroup, 1), static_cast<int>(request.groups.size())) - 1;
  }
  LFilePanelAnswer answer;
  if (!RunPanel(owner, request, &answer) || answer.path.empty()) return false;
  if (path) *path = answer.path;
  // When both pointers name one string, the file's path is what it keeps.
  if (folder && folder != path) *folder = FolderPart(answer.path.c_str());
  // Without groups the caller's index is left as it was.
  if (groupIndex && !request.groups.empty()) *groupIndex = answer.group + 1;
  return true;
}

bool LShowChooseFolderDialog(LCocoaView* owner, std::string* folder, const char* title, const char* prompt,
                             const char* startFolder) {
  return LChooseFolder(owner, folder, title, true, prompt, startFolder);
}

// ---- The same over the callers' 260-byte buffers ----

namespace {

// Runs a panel over strings holding the buffers' paths (path and folder may be one buffer, or
// null), and copies the strings back into the buffers when it answers true.
template <typename Panel>
bool FilePanelsOverBuffers(char* path, char* folder, const Panel& panel) {
  std::string pathText = path ? path : "";
  std::string folderText = folder ? folder : "";
  // One shared buffer becomes one shared string, so the panel function can still see that path and
  // folder are the same by comparing pointers.
  std::string* folderOut = !folder ? nullptr : folder == path ? &pathText : &folderText;
  // Leaving here on a false answer is what keeps the buffers untouched, whatever the panel did to
  // the strings.
  if (!panel(path ? &pathText : nullptr, folderOut)) return false;
  if (path) CopyPath(path, pathText);
  // Skipped for a shared buffer, whose text was already copied as the path; folderText still holds
  // the old text then.
  if (folder && folder != path) CopyPath(folder, folderText);
  return true;
}

}  // namespace

bool LChooseFolder(LCocoaView* owner, char* path, const char* title, bool allowNewFolders, const char* prompt,
                   const char* startFolder) {
  // The lambda passes a std::string pointer, which selects the string overload and not this
  // function again.
  return FilePanelsOverBuffers(path, nullptr, [&](std::string* p, std::string*) {
    return LChooseFolder(owner, p, title, allowNewFolders, prompt, startFolder);
  });
}

bool LShowSaveFileDialog(LCocoaView* owner, char* filePath, const char* title, char* folder, const char* filterList,
                         const char* defaultExtension, int* chosenGroup) {
  return FilePanelsOverBuffers(filePath, folder, [&](std::string* p, std::string* f) {
    // The group goes straight to the caller's integer, as it needs no conversion between buffer
    // and string.
    return LShowSaveFileDialog(owner, p, title, f, filterList, defaultExtension, chosenGroup);
  });
}

bool LAskSaveFilePath(LCocoaView* owner, char* filePath, const char* title, char* folder, const char* filterList,
                      const char* defaultExtension) {
  // The char buffers select the buffer overload, which does the copying, so no wrapper is needed
  // here.
  return LShowSaveFileDialog(owner, filePath, title, folder, filterList, defaultExtension, nullptr);
}

bool LAskExportFilePath(LCocoaView* owner, char* filePath, const char* title, const char* defaultExtension) {
  return FilePanelsOverBuffers(filePath, nullptr, [&](std::string* p, std::string*) {
    return LAskExportFilePath(owner, p, title, defaultExtension);
  });
}

bool LShowOpenFileDialog(LCocoaView* owner, char* path, const char* title, char* folder, const char* filterList,
                         const char* defaultExtension, const char* prompt, int* groupIndex) {
  return FilePanelsOverBuffers(path, folder, [&](std::string* p, std::string* f) {
    return LShowOpenFileDialog(owner, p, title, f, filterList, defaultExtension, prompt, groupIndex);
  });
}

bool LShowChooseFolderDialog(LCocoaView* owner, char* folder, const char* title, const char* prompt,
                             const char* startFolder) {
  // Here too the char buffer selects the overload that copies the path back.
  return LChooseFolder(owner, folder, title, true, prompt, startFolder);
}
