#pragma once
// Browsers that play the user in the sign-in tests: headless Chromium (the Debian package), which
// loads the provider's page, presses its button and follows the redirect to the loopback listener;
// and python3's URL opener, which follows the same redirects without a page. Both are started by
// argument vector and left to run on their own; the sign-in waits for the redirect.

#include <string>

#include "foundation/threads/run_command.h"
#include "foundation/threads/wait_handler.h"

struct LTestBrowser {
  std::string profileFolder;  // Chromium's user-data folder
  std::string caFile;         // the test authority, for the python opener
  std::string lastUrl;
};

inline int LTestChromiumOpener(LWaitHandler* wait, const char* url, void* context) {
  auto* browser = static_cast<LTestBrowser*>(context);
  browser->lastUrl = url;
  std::string profile = "--user-data-dir=" + browser->profileFolder;
  // The test authority's certificate is made afresh in every run; the browser stands in for the
  // user only, so it is told to accept the peer's page. The client under test verifies.
  const char* argv[] = {"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                        "--disable-background-networking", "--no-first-run", "--ignore-certificate-errors",
                        profile.c_str(), "--virtual-time-budget=8000", "--dump-dom", url, nullptr};
  int exitStatus = 0;
  return LRunCommandDetached(wait, argv, 0, &exitStatus, (browser->profileFolder + ".log").c_str()) == 0 ? 0 : 2;
}

inline int LTestPythonOpener(LWaitHandler* wait, const char* url, void* context) {
  auto* browser = static_cast<LTestBrowser*>(context);
  browser->lastUrl = url;
  std::string ca = browser->caFile;
  const char* argv[] = {"/usr/bin/python3", "-c",
                        "import ssl,sys,urllib.request\n"
                        "ctx=ssl.create_default_context(cafile=sys.argv[2])\n"
                        "urllib.request.urlopen(sys.argv[1],context=ctx,timeout=10).read()\n"
                        "u=sys.argv[1].replace('/authorize?','/consent?',1)\n"
                        "urllib.request.urlopen(u,context=ctx,timeout=10).read()\n",
                        url, ca.c_str(), nullptr};
  int exitStatus = 0;
  return LRunCommandDetached(wait, argv, 0, &exitStatus) == 0 ? 0 : 2;
}
