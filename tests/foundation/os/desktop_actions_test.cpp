// Desktop actions with real peers: ShowItems reaches a file-manager service on a private session
// bus (dbus-daemon, the service in python3 with Gio) with the file's URI, and fails without one;
// the privileged runner goes through a stand-in for pkexec by its absolute path and maps its
// answers (done with the program's status, dismissed, refused).
#include "foundation/os/desktop_actions.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"

namespace {

const char kFileManager[] = R"(
import sys
from gi.repository import Gio, GLib
log, ready = sys.argv[1], sys.argv[2]
xml = """<node><interface name='org.freedesktop.FileManager1'>
<method name='ShowItems'><arg type='as' name='uris' direction='in'/><arg type='s' name='startup' direction='in'/></method>
</interface></node>"""
info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
def call(conn, sender, path, iface, method, params, invocation):
    with open(log, "a") as f:
        f.write("\n".join(params.unpack()[0]) + "\n")
    invocation.return_value(None)
def acquired(conn, name):
    open(ready, "w").close()
def bus(conn, name):
    conn.register_object("/org/freedesktop/FileManager1", info, call, None, None)
Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", 0, bus, acquired, None)
GLib.MainLoop().run()
)";

class DesktopActionsTest : public LTempFolderTest {};

TEST_F(DesktopActionsTest, FileUrisAndWhatIsShownForAFolder) {
  EXPECT_EQ(LFileUriOfPath("/home/ann/Books 2026/a&b#1%.pdf"), "file:///home/ann/Books%202026/a%26b%231%25.pdf");
  // Escaping works byte by byte: the two UTF-8 bytes of the accented letter become %C3%A9, while
  // the slashes stay.
  EXPECT_EQ(LFileUriOfPath("/x/\xC3\xA9t\xC3\xA9"), "file:///x/%C3%A9t%C3%A9");
  EXPECT_EQ(LFileUriOfPath("relative/path"), "");
  mkdir(PathOf("empty").c_str(), 0700);
  mkdir(PathOf("full").c_str(), 0700);
  mkdir(PathOf("full/a-folder").c_str(), 0700);
  LTestWriteFile(PathOf("full/b.txt"), "b");
  LTestWriteFile(PathOf("full/a.txt"), "a");
  // The link leads to a regular file, so a check that followed links would take it and answer
  // 0-link.
  symlink(PathOf("full/a.txt").c_str(), PathOf("full/0-link").c_str());
  EXPECT_EQ(LPathToReveal(PathOf("full").c_str()), PathOf("full/a.txt"));
  EXPECT_EQ(LPathToReveal(PathOf("empty").c_str()), PathOf("empty"));
  EXPECT_EQ(LPathToReveal(PathOf("full/b.txt").c_str()), PathOf("full/b.txt"));
}

TEST_F(DesktopActionsTest, ShowItemsReachesTheFileManagerOnTheSessionBus) {
  LTestPeerProcess bus;
  ASSERT_TRUE(bus.Start({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, PathOf("bus.log")));
  std::string address;
  // The daemon prints its address to the log when it is up. Text without a newline may be half
  // written, so it is dropped and read again, for about five seconds at most.
  for (int i = 0; i < 500 && address.empty(); ++i) {
    address = LTestReadFile(PathOf("bus.log"));
    if (address.find('\n') == std::string::npos) {
      address.clear();
      usleep(10000);
    }
  }
  ASSERT_FALSE(address.empty());
  address.resize(address.find('\n'));
  // The value is copied because setenv may invalidate the pointer from getenv. After that the
  // pointer only tells whether the variable was set.
  const char* old = getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved = old ? old : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  LTestWriteFile(PathOf("Report 1.pdf"), "%PDF");
  // Nobody owns the name yet: the call fails.
  EXPECT_FALSE(LRevealInFileManager(PathOf("Report 1.pdf").c_str()));
  LTestWriteFile(PathOf("fm.py"), kFileManager);
  LTestPeerProcess manager;
  ASSERT_TRUE(manager.Start({"/usr/bin/python3", PathOf("fm.py"), PathOf("shown.txt"), PathOf("ready")}, PathOf("fm.log")));
  // Starting the process does not mean that the name is owned yet, hence the wait of about ten
  // seconds for the ready file.
  for (int i = 0; i < 1000 && access(PathOf("ready").c_str(), F_OK) != 0; ++i) usleep(10000);
  ASSERT_EQ(access(PathOf("ready").c_str(), F_OK), 0) << LTestReadFile(PathOf("fm.log"));
  EXPECT_TRUE(LRevealInFileManager(PathOf("Report 1.pdf").c_str()));
  // The log holds exactly one URI, so the earlier call that failed left no trace in it.
  EXPECT_EQ(LTestReadFile(PathOf("shown.txt")), LFileUriOfPath(PathOf("Report 1.pdf").c_str()) + "\n");
  // The service is still running here, so this failure comes from the missing file and not from
  // the bus.
  EXPECT_FALSE(LRevealInFileManager(PathOf("missing.pdf").c_str()));
  if (old) {
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  } else {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

TEST_F(DesktopActionsTest, PrivilegedRunsGoThroughPkexecByItsAbsolutePath) {
  // The stand-in answers as pkexec does: 126 dismissed, 127 refused, else the program's status.
  LTestWriteFile(PathOf("pkexec"),
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv.txt\"\n"
                 "[ -e \"$(dirname \"$0\")/dismiss\" ] && exit 126\n"
                 "[ -e \"$(dirname \"$0\")/refuse\" ] && exit 127\nexec \"$@\"\n");
  chmod(PathOf("pkexec").c_str(), 0700);
  const std::string pkexec = PathOf("pkexec");
  const char* const program[] = {"/bin/sh", "-c", "exit 3", nullptr};
  int status = 0;
  EXPECT_EQ(LOsRunPrivileged(program, true, &status, pkexec.c_str()), kLPrivilegedDone);
  EXPECT_EQ(status, 3);
  // The program and its arguments arrive unchanged, with no option put before them.
  EXPECT_EQ(LTestReadFile(PathOf("argv.txt")), "/bin/sh\n-c\nexit 3\n");
  LTestWriteFile(PathOf("dismiss"), "");
  EXPECT_EQ(LOsRunPrivileged(program, true, &status, pkexec.c_str()), kLPrivilegedCancelled);
  // The script looks for "dismiss" first, so that file has to go before "refuse" can take effect.
  unlink(PathOf("dismiss").c_str());
  LTestWriteFile(PathOf("refuse"), "");
  EXPECT_EQ(LOsRunPrivileged(program, true, &status, pkexec.c_str()), kLPrivilegedFailed);
  EXPECT_EQ(status, -1);
  // Neither pkexec nor the program is ever looked up along PATH.
  unlink(PathOf("argv.txt").c_str());
  const char* const relative[] = {"sh", "-c", "exit 0", nullptr};
  EXPECT_EQ(LOsRunPrivileged(relative, true, &status, pkexec.c_str()), kLPrivilegedFailed);
  EXPECT_EQ(LOsRunPrivileged(program, true, &status, "pkexec"), kLPrivilegedFailed);
  EXPECT_NE(access(PathOf("argv.txt").c_str(), F_OK), 0);
}

}  // namespace
