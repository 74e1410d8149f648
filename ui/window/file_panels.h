#pragma once
// The save, open-file and folder panels, and the filter-list parser that they share. A filter list is pairs of texts, each ended by a NUL: a group's name,
// then its patterns ("*.pdf", "*.csv;*.txt", "*.*" for all files), the list ended by an empty
// name ("PDF File\0*.pdf\0\0"). Paths are UTF-8 texts of at most 259 bytes, given as strings or as
// 260-byte buffers: a chosen path that does not fit is refused with a message, and the panel
// answers false, rather than cut into the name of another file.
//
// Main thread only (the panels are modal).

#include <string>
#include <vector>

class LCocoaView;
struct LFilePanelGroup;

// The parsed filter list. fileTypes: every extension of every group in list order, "*.*"
// excluded; typeIndices: per group the position of its first extension in fileTypes, or -1 when
// its first pattern is "*.*". defaultGroup (1-based) becomes the first group holding the default
// extension (compared without a leading '.' and without case) unless it is already 1 or more; 0
// when none holds it. widestName: the widest group name in the system font, in points. Nothing
// happens for a null or empty list.
void LParseFileFilter(std::vector<std::string>* fileTypes, std::vector<int>* typeIndices,
                      std::vector<std::string>* groupNames, const char* defaultExtension, int* defaultGroup,
                      float* widestName, const char* filterList);

// The panel's groups of a parsed filter: each group's extensions from its index up to the next
// group's (to the end for the last group or when the next one's index is -1); all files for -1.
std::vector<LFilePanelGroup> LFileFilterGroups(const std::vector<std::string>& fileTypes,
                                               const std::vector<int>& typeIndices,
                                               const std::vector<std::string>& groupNames);

// The folder chooser: starts in startFolder when it exists, else in path when it exists, else in
// Documents. True when a folder was chosen; its path is then in path (260 bytes), which is left
// alone otherwise. prompt (the button's text, "Choose" when null) and startFolder may be null.
bool LChooseFolder(LCocoaView* owner, std::string* path, const char* title, bool allowNewFolders, const char* prompt,
                   const char* startFolder);
bool LChooseFolder(LCocoaView* owner, char* path, const char* title, bool allowNewFolders, const char* prompt,
                   const char* startFolder);

// The save panel. filePath (260 bytes) is the proposed name or path in and the chosen path out;
// folder (260 bytes) the start folder in (replaced by filePath's folder when it has one) and the
// chosen file's folder out. The name field proposes filePath's name without its extension
// ("Untitled" when empty) with the default extension. A chosen name without an extension, or
// with another one when the filter offers one type, is questioned: "Repeat Selection" runs the
// panel again, "Cancel" gives false, the third button accepts it. chosenGroup (may be null) gets
// the 1-based group chosen, 0 without groups. True when a file was chosen.
bool LShowSaveFileDialog(LCocoaView* owner, std::string* filePath, const char* title, std::string* folder,
                         const char* filterList, const char* defaultExtension, int* chosenGroup);
bool LShowSaveFileDialog(LCocoaView* owner, char* filePath, const char* title, char* folder, const char* filterList,
                         const char* defaultExtension, int* chosenGroup);
bool LAskSaveFilePath(LCocoaView* owner, std::string* filePath, const char* title, std::string* folder,
                      const char* filterList, const char* defaultExtension);
bool LAskSaveFilePath(LCocoaView* owner, char* filePath, const char* title, char* folder, const char* filterList,
                      const char* defaultExtension);
// The save panel without a filter, starting in filePath's folder when it exists, else on the Desktop.
bool LAskExportFilePath(LCocoaView* owner, std::string* filePath, const char* title, const char* defaultExtension);
bool LAskExportFilePath(LCocoaView* owner, char* filePath, const char* title, const char* defaultExtension);

// The open-file panel: one file, starting in folder (260 bytes) when it names an existing folder.
// The filter's groups are offered with the group *groupIndex (1-based, may be null; 0 or less: the
// group of the default extension) shown first, otherwise every file. prompt is the OK button's
// text (null: the panel's own). On a choice: path (260 bytes) gets the file, folder (when it is
// another buffer) the file's folder ("/" for a file in the root folder), *groupIndex the group
// chosen. True when a file was chosen; the buffers are left alone otherwise.
bool LShowOpenFileDialog(LCocoaView* owner, std::string* path, const char* title, std::string* folder,
                         const char* filterList, const char* defaultExtension, const char* prompt, int* groupIndex);
bool LShowOpenFileDialog(LCocoaView* owner, char* path, const char* title, char* folder, const char* filterList,
                         const char* defaultExtension, const char* prompt, int* groupIndex);
// The folder chooser with new folders allowed.
bool LShowChooseFolderDialog(LCocoaView* owner, std::string* folder, const char* title, const char* prompt,
                             const char* startFolder);
bool LShowChooseFolderDialog(LCocoaView* owner, char* folder, const char* title, const char* prompt,
                             const char* startFolder);
