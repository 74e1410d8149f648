#pragma once
// What the save, open and folder panels start with and what they answer: plain values between the
// window layer (ui/window/file_panels.h) and the backends that show the panels. Paths are UTF-8.

#include <string>
#include <vector>

struct LFilePanelGroup {
  std::string name;                     // "PDF File"
  std::vector<std::string> extensions;  // without the dot; empty: all files
};

struct LFilePanelRequest {
  enum Kind { kSave, kChooseFolder, kOpen };
  Kind kind = kSave;
  std::string title;
  std::string prompt;       // the OK button's text; empty: the panel's own
  std::string startFolder;  // empty: the panel's own choice
  std::string name;         // save: the proposed file name
  bool allowNewFolders = true;
  std::vector<LFilePanelGroup> groups;  // save and open: the file-type groups offered
  int group = 0;                        // the group shown first, 0-based
};

struct LFilePanelAnswer {
  std::string path;  // the chosen file or folder
  int group = 0;     // the group chosen, 0-based
};
