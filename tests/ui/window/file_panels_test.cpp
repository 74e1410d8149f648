// The save, open-file and folder panels in the headless backend: the filter parser's groups, the
// proposed name, the start folders, the extension questions and their three answers, the folder
// the open panel leaves, and chosen paths too long for the buffers.

#include "ui/window/file_panels.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

#include "platform/backend/file_panel_peer.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/window/message_box.h"

namespace {

// Drives the panel functions with scripted answers: a test queues what the user will pick or
// press, calls the function with 260-byte buffers, then checks the request the panel received and
// what the buffers hold. Answers are queued before the call, because the call returns with the
// outcome. The lists of shown panels and alerts grow during a test, so later checks use the next
// index, the last entry or a count taken earlier. Groups count from 1 in the caller's int and from
// 0 in the panel request. The filter holds name and pattern strings in pairs, each ended by a zero
// byte; an extra zero ends the list.
const char kFilter[] = "PDF File\0*.pdf\0Text Files\0*.csv;*.txt\0All Files\0*.*\0";

// The parser flattens the patterns into one list of types and notes for each group where its first
// type stands. Here pdf is 0, csv is 1 and txt is 2, so the groups start at 0 and 1, and *.* gets
// -1 because it adds no type.
TEST(FileFilterTest, GroupsTypesAndTheDefaultGroupComeFromTheList) {
  struct Case {
    const char* defaultExtension;
    int defaultGroupIn;
    // Counted from 1, with 0 for no match. "txt" is in the second group and gives 2, and ".PDF"
    // gives 1 because its dot and case are ignored. An incoming 3 is kept although csv belongs to
    // group 2.
    int defaultGroupOut;
  } cases[] = {{"txt", 0, 2}, {".PDF", 0, 1}, {"csv", 3, 3}, {"doc", 0, 0}, {"", 0, 0}};
  for (const Case& c : cases) {
    std::vector<std::string> types, names;
    std::vector<int> indices;
    int group = c.defaultGroupIn;
    float widest = 0;
    LParseFileFilter(&types, &indices, &names, c.defaultExtension, &group, &widest, kFilter);
    EXPECT_EQ(types, (std::vector<std::string>{"pdf", "csv", "txt"}));
    EXPECT_EQ(indices, (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(names, (std::vector<std::string>{"PDF File", "Text Files", "All Files"}));
    EXPECT_EQ(group, c.defaultGroupOut) << c.defaultExtension;
    // Rebuilds the groups from the flat list: the second starts at 1 and, as the third has no
    // start of its own, runs to the end of the types, which gives csv and txt.
    auto groups = LFileFilterGroups(types, indices, names);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].extensions, (std::vector<std::string>{"pdf"}));
    EXPECT_EQ(groups[1].extensions, (std::vector<std::string>{"csv", "txt"}));
    EXPECT_TRUE(groups[2].extensions.empty()) << "all files";
  }
  std::vector<std::string> types, names;
  std::vector<int> indices;
  int group = 0;
  float widest = 0;
  // A null filter and an empty one both add nothing, so the two calls can share the same vectors.
  LParseFileFilter(&types, &indices, &names, "pdf", &group, &widest, nullptr);
  LParseFileFilter(&types, &indices, &names, "pdf", &group, &widest, "");
  EXPECT_TRUE(types.empty() && names.empty() && indices.empty());
}

// Gives each test a real folder under the test home, since a start folder that does not exist is
// not offered to the panel.
class FilePanelsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    m_folder = LTestHome() + "/panels";
    mkdir(m_folder.c_str(), 0700);
  }
  std::string m_folder;
};

TEST_F(FilePanelsTest, TheSavePanelProposesUntitledInTheFolderAndAnswersThePathAndGroup) {
  char path[260] = "";
  char folder[260];
  snprintf(folder, sizeof folder, "%s", m_folder.c_str());
  // The last argument is the group the user picks, counted from 0, so 1 comes back to the caller
  // as 2.
  Backend()->ScriptFilePanel(true, m_folder + "/sub/report.csv", 1);
  int group = -1;
  ASSERT_TRUE(LShowSaveFileDialog(nullptr, path, "Export to CSV", folder, kFilter, "csv", &group));
  ASSERT_EQ(Backend()->ShownFilePanels().size(), 1u);
  const LFilePanelRequest& shown = Backend()->ShownFilePanels()[0];
  // With an empty path the name is made from the default extension.
  EXPECT_EQ(shown.name, "Untitled.csv");
  EXPECT_EQ(shown.startFolder, m_folder);
  EXPECT_EQ(shown.title, "Export to CSV");
  // csv is in the second group, which is 1 when counted from 0.
  EXPECT_EQ(shown.group, 1);
  ASSERT_EQ(shown.groups.size(), 3u);
  EXPECT_STREQ(path, (m_folder + "/sub/report.csv").c_str());
  // The folder buffer is rewritten with the chosen file's folder, so the next panel can start
  // there. The "sub" folder was not created, so the chosen path need not have an existing parent.
  EXPECT_STREQ(folder, (m_folder + "/sub").c_str());
  EXPECT_EQ(group, 2);

  // A proposed path gives its own name and folder; a vanished start folder is not offered.
  snprintf(path, sizeof path, "%s/Invoice 12.pdf", m_folder.c_str());
  char gone[260] = "/nonexistent/folder";
  Backend()->ScriptFilePanel(false);
  EXPECT_FALSE(LAskSaveFilePath(nullptr, path, "Save As PDF", gone, "PDF File\0*.pdf\0", ".pdf"));
  EXPECT_EQ(Backend()->ShownFilePanels()[1].name, "Invoice 12.pdf");
  // The folder comes from the proposed path, as the one passed separately does not exist.
  EXPECT_EQ(Backend()->ShownFilePanels()[1].startFolder, m_folder);
  EXPECT_STREQ(path, (m_folder + "/Invoice 12.pdf").c_str()) << "a cancel leaves the path";
  char lost[260] = "/nonexistent/x.pdf";
  Backend()->ScriptFilePanel(false);
  EXPECT_FALSE(LAskSaveFilePath(nullptr, lost, "Save As PDF", gone, nullptr, "pdf"));
  // Neither the path's folder nor the separate one exists, so the request names no start folder,
  // and the null filter gives it no groups.
  EXPECT_EQ(Backend()->ShownFilePanels()[2].startFolder, "");
  EXPECT_TRUE(Backend()->ShownFilePanels()[2].groups.empty());
}

// The filter in these cases has the single type pdf, so a name without an extension or with
// another one leads to a question. The third button keeps the name as chosen, Cancel gives up, and
// Repeat Selection opens the panel again.
TEST_F(FilePanelsTest, AMissingOrOtherExtensionIsQuestionedWithThreeAnswers) {
  struct Case {
    const char* chosen;
    int button;  // 0 Repeat Selection, 1 Cancel, 2 the third
    const char* caption;
    const char* third;
    bool result;
    int panels;
  } cases[] = {
      {"/report", 2, "Selection Has No File Extension", "Proceed Without An Extension", true, 1},
      {"/report", 1, "Selection Has No File Extension", "Proceed Without An Extension", false, 1},
      {"/report", 0, "Selection Has No File Extension", "Proceed Without An Extension", true, 2},
      {"/report.txt", 2, "Selection Has Different File Extension", "Use .txt", true, 1},
      {"/report.txt", 1, "Selection Has Different File Extension", "Use .txt", false, 1},
  };
  for (const Case& c : cases) {
    // The backend keeps its records across the cases, so each case compares against the counts
    // from before its own call.
    size_t panelsBefore = Backend()->ShownFilePanels().size();
    size_t alertsBefore = Backend()->ShownAlerts().size();
    Backend()->ScriptFilePanel(true, m_folder + c.chosen);
    Backend()->ScriptAlertAnswer(c.button);
    // Repeat Selection shows a second panel, which needs its own answer. That answer ends in .pdf
    // and matches the default, so there is still just one alert.
    if (c.button == 0) Backend()->ScriptFilePanel(true, m_folder + "/report.pdf");
    char path[260] = "";
    char folder[260] = "";
    EXPECT_EQ(LAskSaveFilePath(nullptr, path, "Save As PDF", folder, "PDF File\0*.pdf\0", "pdf"), c.result)
        << c.chosen << " " << c.button;
    EXPECT_EQ(Backend()->ShownFilePanels().size() - panelsBefore, static_cast<size_t>(c.panels));
    ASSERT_EQ(Backend()->ShownAlerts().size() - alertsBefore, 1u);
    const auto& alert = Backend()->ShownAlerts().back();
    // Fails just when the caption is in neither text. Two misses add up to the same wrapped value
    // as 2 * npos, while a hit at position p plus one miss gives p - 1, which cannot equal it. The
    // caption may therefore stand in either text.
    EXPECT_NE(alert.messageText.find(c.caption) + alert.informativeText.find(c.caption), 2 * std::string::npos);
    EXPECT_NE(std::find(alert.buttons.begin(), alert.buttons.end(), c.third), alert.buttons.end()) << c.third;
    if (std::string(c.chosen) == "/report.txt") {
      std::string all = alert.messageText + alert.informativeText;
      EXPECT_NE(all.find("with \".txt\" extension while the default is \"pdf\""), std::string::npos) << all;
    }
    if (!c.result) {
      EXPECT_STREQ(path, "");
    }
  }
  // With several types in the filter, another extension is the user's choice of type.
  size_t alertsBefore = Backend()->ShownAlerts().size();
  // The default is csv but txt is also in the filter, so no question is asked and no alert answer
  // is queued.
  Backend()->ScriptFilePanel(true, m_folder + "/data.txt", 1);
  char path[260] = "";
  char folder[260] = "";
  EXPECT_TRUE(LAskSaveFilePath(nullptr, path, "Export", folder, kFilter, "csv"));
  EXPECT_EQ(Backend()->ShownAlerts().size(), alertsBefore);
}

TEST_F(FilePanelsTest, TheFolderChooserStartsInAnExistingFolderElseInAPrivateDocuments) {
  char path[260];
  snprintf(path, sizeof path, "%s", m_folder.c_str());
  Backend()->ScriptFilePanel(true, m_folder + "/chosen");
  // The folder already in the buffer exists, so it wins over the fallback argument. The null
  // prompt becomes "Choose".
  ASSERT_TRUE(LChooseFolder(nullptr, path, "Locate Backup Folder", true, nullptr, "/vanished"));
  EXPECT_EQ(Backend()->ShownFilePanels()[0].startFolder, m_folder);
  EXPECT_EQ(Backend()->ShownFilePanels()[0].prompt, "Choose");
  EXPECT_EQ(Backend()->ShownFilePanels()[0].kind, LFilePanelRequest::kChooseFolder);
  EXPECT_STREQ(path, (m_folder + "/chosen").c_str());

  char none[260] = "/vanished/too";
  Backend()->ScriptFilePanel(false);
  // The buffer's folder is missing and there is no fallback, so the chooser starts in Documents
  // under the test home.
  EXPECT_FALSE(LChooseFolder(nullptr, none, "Locate", false, "Use Folder", nullptr));
  std::string documents = Backend()->ShownFilePanels()[1].startFolder;
  EXPECT_EQ(documents, LTestHome() + "/Documents");
  struct stat st;
  ASSERT_EQ(stat(documents.c_str(), &st), 0);
  // The folder must exist by now and be open to its owner alone: 0700 has no bits for group or
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Backend()->ShownFilePanels()[1].prompt, "Use Folder");
  EXPECT_STREQ(none, "/vanished/too");
}

TEST_F(FilePanelsTest, TheOpenPanelOffersTheGroupsAndLeavesTheFilesFolder) {
  struct Case {
    std::string chosen;
    std::string folderAfter;
    // All three count from 1. A groupIn of 0 lets the default extension decide, so csv shows group
    // 2; any other value is shown as given. The user's pick then replaces it.
    int groupIn, groupShown, groupChosen;
  } cases[] = {
      {"/file.csv", "/", 0, 2, 1},                            // in the root folder; csv's group first
      {m_folder + "/a/b/c.txt", m_folder + "/a/b", 3, 3, 3},  // two folders deep, no trailing "/"
      {m_folder + "/odd\nname.csv", m_folder, 1, 1, 2},      // a newline is part of the name
  };
  for (const Case& c : cases) {
    char path[260] = "";
    char folder[260];
    snprintf(folder, sizeof folder, "%s", m_folder.c_str());
    int group = c.groupIn;
    // The script counts groups from 0 and the table from 1, hence the subtraction.
    Backend()->ScriptFilePanel(true, c.chosen, c.groupChosen - 1);
    ASSERT_TRUE(LShowOpenFileDialog(nullptr, path, "Import Customers", folder, kFilter, "csv", "Import", &group));
    const LFilePanelRequest& shown = Backend()->ShownFilePanels().back();
    EXPECT_EQ(shown.kind, LFilePanelRequest::kOpen);
    EXPECT_EQ(shown.title, "Import Customers");
    EXPECT_EQ(shown.prompt, "Import");
    EXPECT_EQ(shown.startFolder, m_folder);
    EXPECT_EQ(shown.groups.size(), 3u);
    EXPECT_EQ(shown.group, c.groupShown - 1) << c.chosen;
    EXPECT_EQ(path, c.chosen);
    // The root keeps its slash, as without it the folder would be an empty string; deeper folders
    // lose theirs.
    EXPECT_EQ(folder, c.folderAfter);
    EXPECT_EQ(group, c.groupChosen);
  }
  // Without a filter every file is offered; one buffer for both leaves the path; a missing start
  // folder is not offered; Cancel leaves the buffers.
  char both[260] = "/nonexistent/start";
  Backend()->ScriptFilePanel(true, m_folder + "/x.dat");
  // Path and folder share one buffer here, so the order of writing matters: the full path has to
  // be what remains, not its folder.
  ASSERT_TRUE(LShowOpenFileDialog(nullptr, both, "Open", both, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(Backend()->ShownFilePanels().back().groups.empty());
  EXPECT_EQ(Backend()->ShownFilePanels().back().startFolder, "");
  EXPECT_EQ(both, m_folder + "/x.dat");
  char path[260] = "kept";
  char folder[260] = "kept too";
  int group = 2;
  Backend()->ScriptFilePanel(false);
  EXPECT_FALSE(LShowOpenFileDialog(nullptr, path, "Open", folder, kFilter, "csv", nullptr, &group));
  EXPECT_STREQ(path, "kept");
  EXPECT_STREQ(folder, "kept too");
  EXPECT_EQ(group, 2);
}

TEST_F(FilePanelsTest, APathTooLongForTheBuffersIsRefusedWithAMessage) {
  // The part after the test folder alone has 1 + 250 + 9 = 260 characters, so with the terminator
  // the path cannot fit in 260 bytes whatever the test home is.
  std::string deep = m_folder + "/" + std::string(250, 'd') + "/file.csv";
  struct Case {
    const char* name;
    // Gives the three functions, whose parameters differ, one common form. The folder chooser has
    // no folder buffer and ignores the second argument.
    std::function<bool(char* path, char* folder)> run;
  } cases[] = {
      {"open", [](char* p, char* f) { return LShowOpenFileDialog(nullptr, p, "Open", f, nullptr, nullptr, nullptr, nullptr); }},
      {"save", [](char* p, char* f) { return LShowSaveFileDialog(nullptr, p, "Save", f, nullptr, nullptr, nullptr); }},
      {"folder", [](char* p, char*) { return LShowChooseFolderDialog(nullptr, p, "Choose", nullptr, nullptr); }},
  };
  for (const Case& c : cases) {
    char path[260] = "before";
    char folder[260] = "folder before";
    Backend()->ScriptFilePanel(true, deep);
    // The refusal is reported in an alert, which needs an answer of its own.
    Backend()->ScriptAlertAnswer(0);
    EXPECT_FALSE(c.run(path, folder)) << c.name;
    // The old text must survive whole: a cut-off path would name some other file.
    EXPECT_STREQ(path, "before") << c.name;
    EXPECT_STREQ(folder, "folder before") << c.name;
    ASSERT_FALSE(Backend()->ShownAlerts().empty());
    EXPECT_EQ(Backend()->ShownAlerts().back().messageText, "Path Too Long");
    EXPECT_EQ(Backend()->ShownAlerts().back().style, kLAlertCritical);
  }
  // Each case shows one panel, so index 2 belongs to the folder case. A refusal that opened the
  // panel again would shift it.
  EXPECT_EQ(Backend()->ShownFilePanels()[2].kind, LFilePanelRequest::kChooseFolder);
  EXPECT_TRUE(Backend()->ShownFilePanels()[2].allowNewFolders);
}

}  // namespace
