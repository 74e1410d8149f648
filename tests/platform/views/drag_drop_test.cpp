// Drops in the headless backend: the URI lists a drop reads as local paths, the drop target's
// choice of type and its refusals, files and data handed to it, and the drop point in window
// pixels at scale 1 and 2.
#include "platform/views/drag_drop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/views/view_base.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_paint_control.h"
#include "tests/support/recording_window.h"
#include "ui/controls/paint_controls.h"

namespace {

constexpr auto kFromOtherProgram = LHeadlessDriver::DragSource::kOtherProgram;
constexpr auto kFromThisProgram = LHeadlessDriver::DragSource::kThisProgram;

TEST(DropUriListTest, OnlyLocalFileUrisBecomePathsDecodedOnce) {
  const std::string longName(260, 'a');
  struct Case {
    const char* uri;
    const char* path;  // "" when the line names no local file
  } cases[] = {
      {"file:///home/ann/Invoice%20March.pdf", "/home/ann/Invoice March.pdf"},
      {"file://localhost/tmp/a", "/tmp/a"},
      {"FILE:///tmp/Caps", "/tmp/Caps"},
      {"file:/tmp/short-form", "/tmp/short-form"},
      {"file:///tmp/%C3%A9t%C3%A9", "/tmp/\xC3\xA9t\xC3\xA9"},
      {"file:///tmp/once%252F", "/tmp/once%2F"},  // decoded once, not twice
      {"file://fileserver/share/x", ""},          // another host
      {"http://example.com/x", ""},
      {"smb://server/share/x", ""},
      {"file:relative/x", ""},
      {"file:///tmp/a%00b", ""},   // NUL
      {"file:///tmp/bad%2", ""},   // a cut-off escape
      {"file:///tmp/bad%zz", ""},
      {"file:///tmp/x?query", ""},
      {"file:///tmp/\x01x", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> paths = LLocalPathsFromUriList(c.uri);
    if (*c.path) {
      ASSERT_EQ(paths.size(), 1u) << c.uri;
      EXPECT_EQ(paths[0], c.path) << c.uri;
    } else {
      EXPECT_TRUE(paths.empty()) << c.uri;
    }
  }
  // Lines by CR LF or LF; comments and blank lines skipped; a path over 259 bytes is left out
  // rather than cut to another file's name.
  std::vector<std::string> paths =
      LLocalPathsFromUriList("# from a file manager\r\nfile:///a\r\n\r\nfile:///" + longName + "\nfile:///b\n");
  EXPECT_EQ(paths, (std::vector<std::string>{"/a", "/b"}));
}

TEST(DropFileListTest, SortingIgnoresLetterCase) {
  LDropFileList files;
  for (const char* p : {"/f/b", "/f/C", "/f/a"}) EXPECT_TRUE(files.Prepend(p));
  EXPECT_FALSE(files.Prepend(std::string(260, 'x')));
  files.SortByPath();
  EXPECT_EQ(files.Paths(), (std::vector<std::string>{"/f/a", "/f/b", "/f/C"}));
}

TEST(DropPasteboardTest, AFlavorIsFoundByTheTypeItConformsTo) {
  LDragPasteboard board;
  board.items.push_back({{{"text/plain;charset=utf-8", "Acme", true}, {"image/png", "", false}}});
  std::string out = "kept";
  EXPECT_TRUE(LCopyPasteboardFlavorData(&board, 1, "text/plain", &out, true));
  EXPECT_EQ(out, "kept");  // the test-only form copies nothing
  EXPECT_TRUE(LCopyPasteboardFlavorData(&board, 1, "TEXT/PLAIN", &out, false));
  EXPECT_EQ(out, "Acme");
  EXPECT_TRUE(LCopyPasteboardFlavorData(&board, 1, "image/png", nullptr, true));
  EXPECT_FALSE(LCopyPasteboardFlavorData(&board, 1, "image/png", &out, false));  // no data yet
  EXPECT_FALSE(LCopyPasteboardFlavorData(&board, 2, "text/plain", &out, true));
  EXPECT_FALSE(LCopyPasteboardFlavorData(&board, 1, "", &out, true));
  EXPECT_FALSE(LCopyPasteboardFlavorData(nullptr, 1, "text/plain", &out, true));
}

// A drop target that takes files and the program's own row type, and records what it hears.
class RecordingDropTarget : public LDropTarget {
 public:
  RecordingDropTarget(LViewWindow* window, uint32_t kind) : LDropTarget(window, kind) {}
  bool AcceptsType(uint32_t code) override { return code == kLFileUrlTypeCode || code == RowType(); }
  void OnDragEnter(int x, int y) override { log += "enter " + Point(x, y) + ";"; }
  void OnDragOver(int x, int y) override { log += "over " + Point(x, y) + ";"; }
  void OnDragLeave() override { log += "leave;"; }
  void OnDrop(uint32_t code, LDropData* data, int x, int y) override {
    log += "drop " + Point(x, y) + ";";
    if (auto* files = dynamic_cast<LDropFileList*>(data)) paths = files->Paths();
    if (auto* block = dynamic_cast<LDropDataBlock*>(data)) bytes.assign(block->Data(), block->Length());
    droppedType = code;
  }
  static uint32_t RowType() { return LGetTypeCode("application/x-quillmere-row"); }
  static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  std::string log;
  std::vector<std::string> paths;
  std::string bytes;
  uint32_t droppedType = 0;
};

class DropTargetTest : public HeadlessTest {
 protected:
  void Open() {
    window.Open();
    view = LCreatePaintControl(&window, 20, &control, {30, 40, 200, 100});
  }
  void TearDown() override {
    if (view) view->SetDropTarget(nullptr);
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  RecordingPaintControl control;
  RecordingWindow window;
  LCocoaPaintControlImpl* view = nullptr;
};

TEST_F(DropTargetTest, FilesFromAFileManagerArriveAsLocalPathsAtTheDropPoint) {
  Open();
  RecordingDropTarget target(&window, kLFileUrlTypeCode);
  EXPECT_FALSE(LHeadlessDriver::DragOntoView(view, 10, 20, {{"text/uri-list", "file:///tmp/a\r\n"}}, kFromOtherProgram));
  view->SetDropTarget(&target);
  const std::string uris = "file:///tmp/first.csv\r\nhttp://example.com/x\r\nfile:///tmp/second%20one.csv\r\n";
  ASSERT_TRUE(LHeadlessDriver::DragOntoView(view, 10, 20, {{"text/plain", "x"}, {"text/uri-list", uris}}, kFromOtherProgram));
  // View point (10, 20) is content point (40, 60); the web address is left out, and the list
  // ends in the reverse of the dragging order.
  EXPECT_EQ(target.log, "enter 40,60;over 40,60;drop 40,60;leave;");
  EXPECT_EQ(target.droppedType, kLFileUrlTypeCode);
  EXPECT_EQ(target.paths, (std::vector<std::string>{"/tmp/second one.csv", "/tmp/first.csv"}));
  EXPECT_EQ(target.FoundType(), 0u);  // forgotten when the drag ended

  // A list that names no local file is no drop.
  target.log.clear();
  EXPECT_FALSE(LHeadlessDriver::DragOntoView(view, 10, 20, {{"text/uri-list", "ftp://host/a\r\n"}}, kFromOtherProgram));
  EXPECT_EQ(target.log, "enter 40,60;over 40,60;leave;");
}

TEST_F(DropTargetTest, DragsOfTypesTheTargetRefusesOrFromOtherProgramsAreRefusedAtEntry) {
  Open();
  RecordingDropTarget files(&window, kLFileUrlTypeCode), rows(&window, 0x726F7773);  // 'rows'
  view->SetDropTarget(&files);
  EXPECT_FALSE(LHeadlessDriver::DragOntoView(view, 5, 5, {{"image/png", "\x89PNG"}, {"text/html", "<b>"}}, kFromOtherProgram));
  EXPECT_EQ(files.log, "");  // not even told of the entry
  // A target of another kind takes the program's own drags only.
  view->SetDropTarget(&rows);
  EXPECT_FALSE(LHeadlessDriver::DragOntoView(view, 5, 5, {{"application/x-quillmere-row", "7"}}, kFromOtherProgram));
  EXPECT_EQ(rows.log, "");
  ASSERT_TRUE(LHeadlessDriver::DragOntoView(view, 5, 5, {{"application/x-quillmere-row", "7"}}, kFromThisProgram));
  EXPECT_EQ(rows.droppedType, RecordingDropTarget::RowType());
  EXPECT_EQ(rows.bytes, "7");
  // Data beyond the limit is refused whole; a disabled view takes no drag.
  rows.log.clear();
  EXPECT_FALSE(LHeadlessDriver::DragOntoView(view, 5, 5, {{"application/x-quillmere-row", std::string(kLMaxDropBytes + 1, 'r')}}, kFromThisProgram));
  EXPECT_EQ(rows.log.find("drop"), std::string::npos);
  view->SetEnabled(false);
  EXPECT_FALSE(LHeadlessDriver::DragOntoView(view, 5, 5, {{"application/x-quillmere-row", "7"}}, kFromThisProgram));
  view->SetEnabled(true);
  // Without a target the view refuses every drag again.
  view->SetDropTarget(nullptr);
  EXPECT_FALSE(LHeadlessDriver::DragOntoView(view, 5, 5, {{"application/x-quillmere-row", "7"}}, kFromThisProgram));
}

TEST_F(DropTargetTest, TheDropPointIsInWindowPixelsOnAScreenOfScaleTwo) {
  Backend()->SetScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}, 2.0}});
  Open();
  RecordingDropTarget target(&window, kLFileUrlTypeCode);
  view->SetDropTarget(&target);
  ASSERT_TRUE(LHeadlessDriver::DragOntoView(view, 10, 20, {{"text/uri-list", "file:///tmp/a\r\n"}}, kFromOtherProgram));
  // The control's rectangle is in pixels, so the view stands at points (15, 20): (15 + 10, 20 + 20) x 2.
  EXPECT_EQ(target.log, "enter 50,80;over 50,80;drop 50,80;leave;");
  // A window closed while the drag is over it takes no drop.
  target.log.clear();
  auto* client = static_cast<LControlPeerClient*>(view);
  const char* types[] = {"text/uri-list"};
  ASSERT_NE(client->PeerDragEntered(types, 1, false, 1, 1), nullptr);
  window.m_closing = true;
  const std::string uri = "file:///tmp/a\r\n";
  EXPECT_FALSE(client->PeerDropped("text/uri-list", uri.data(), uri.size(), 1, 1));
  client->PeerDragExited();
  window.m_closing = false;
  EXPECT_EQ(target.log.find("drop"), std::string::npos);
}

// A drag source that notes how its drags ended.
class EndingSource : public LDragSource {
 public:
  using LDragSource::LDragSource;
  void OnDragEnded(bool dropped) override { ends += dropped ? "dropped;" : "nowhere;"; }
  std::string ends;
};

TEST_F(DropTargetTest, ADragStartedInOneWindowCarriesItsDataToAViewOfAnother) {
  Open();
  RecordingWindow other;
  other.Open();
  RecordingPaintControl otherControl;
  LCocoaPaintControlImpl* otherView = LCreatePaintControl(&other, 21, &otherControl, {10, 10, 200, 100});
  RecordingDropTarget rows(&other, 0x726F7773);
  otherView->SetDropTarget(&rows);
  EndingSource source(&window);
  view->SetDragSource(&source);
  auto provider = [](const std::string& bytes) { return std::make_unique<LDragSourceDataProvider>(bytes.data(), bytes.size()); };

  // The user presses in the view and pulls: the window layer starts the drag from its move.
  LHeadlessDriver::MovePointer(window.m_platformWindow, 30 + 20, 40 + 20);
  LHeadlessDriver::PressButton(window.m_platformWindow);
  control.log.clear();
  ASSERT_TRUE(source.BeginDrag(view, "application/x-quillmere-row", provider("row 7")));
  EXPECT_TRUE(source.Dragging());
  EXPECT_EQ(LHeadlessCurrentDrag().type, "application/x-quillmere-row");
  EXPECT_FALSE(source.BeginDrag(view, "application/x-quillmere-row", provider("again")));  // one at a time
  ASSERT_TRUE(LHeadlessDriver::DropDrag(otherView, 10, 20));
  EXPECT_EQ(rows.bytes, "row 7");
  EXPECT_EQ(rows.droppedType, RecordingDropTarget::RowType());
  EXPECT_EQ(source.ends, "dropped;");
  EXPECT_FALSE(source.Dragging());
  // The press that started it ended with the drag: the control heard its release.
  EXPECT_NE(control.log.find("up"), std::string::npos) << control.log;
  EXPECT_FALSE(view->MouseIsDown());

  // Dropped on a view that takes no drags, or nowhere: not dropped.
  RecordingPaintControl plainControl;
  LCocoaPaintControlImpl* plain = LCreatePaintControl(&other, 22, &plainControl, {10, 120, 200, 50});
  ASSERT_TRUE(source.BeginDrag(view, "application/x-quillmere-row", provider("row 8")));
  EXPECT_FALSE(LHeadlessDriver::DropDrag(plain, 5, 5));
  ASSERT_TRUE(source.BeginDrag(view, "application/x-quillmere-row", provider("row 9")));
  EXPECT_FALSE(LHeadlessDriver::DropDrag(nullptr, 0, 0));
  EXPECT_EQ(source.ends, "dropped;nowhere;nowhere;");
  // Refused: an empty type, data over the limit; a source that goes ends its drag.
  EXPECT_FALSE(source.BeginDrag(view, "", provider("x")));
  EXPECT_FALSE(source.BeginDrag(view, "text/plain", provider(std::string(kLMaxDropBytes + 1, 'x'))));
  {
    EndingSource brief(&window);
    ASSERT_TRUE(brief.BeginDrag(view, "text/plain", provider("x")));
  }
  EXPECT_EQ(LHeadlessCurrentDrag().source, nullptr);
  view->SetDragSource(nullptr);
  otherView->SetDropTarget(nullptr);
  other.Destroy();
}

}  // namespace
