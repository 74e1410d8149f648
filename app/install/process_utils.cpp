// Locale, program look-up and version text of the program entry.
#include "app/install/process_utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/files/path.h"
#include "foundation/os/desktop_actions.h"
#include "foundation/text/scanning.h"

namespace {

LProgramArguments g_arguments;

}  // namespace

const LProgramArguments& LGetProgramArguments() { return g_arguments; }

void CopyCommandLine(int argc, char** argv) {
  g_arguments.items = new const char*[static_cast<size_t>(argc < 1 ? 1 : argc) + 1];
  int count = 0;
  for (int i = 0; i < argc; ++i) {
    if (i == 1 && strncmp(argv[i], "-psn", 4) == 0) continue;
    g_arguments.items[count++] = argv[i];
  }
  g_arguments.items[count] = nullptr;
  g_arguments.count = count;
}

bool FindProgramPath(LShortString& out, const char* name) {
  out.Clear();
  if (!name || !*name) return false;
  if (name[0] == '/') {
    out = name;
    return true;
  }
  if (strchr(name, '/')) return false;
  const char* path = getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder[0] != '/') continue;
    LShortString candidate;
    struct stat st;
    if (LJoinPathIfFits(candidate, folder.c_str(), name) && stat(candidate.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      out = candidate;
      return true;
    }
  }
  return false;
}

bool LParseVersionText(const char* text, int32_t* major, int32_t* minor) {
  *major = 0;
  *minor = 0;
  if (!text || !*text) return false;
  if (text[0] == 'V') {
    const char* blank = strchr(text, ' ');
    text = blank ? blank + 1 : "";
  }
  auto digits = [](const char* at) {
    int64_t value = 0;
    while (*at >= '0' && *at <= '9' && value < 100000000) value = value * 10 + (*at++ - '0');
    return static_cast<int32_t>(value);
  };
  *major = digits(text);
  if (const char* dot = strchr(text, '.')) *minor = digits(dot + 1);
  return true;
}

int LRunPrivilegedThrough(const char* pkexecPath, const char* commandLine, bool wait, int* exitStatus) {
  if (exitStatus) *exitStatus = -1;
  std::vector<std::string> words;
  LWordTokenizer tokens(commandLine);
  while (tokens.Next()) words.push_back(tokens.Word());
  LShortString program;
  if (words.empty() || !FindProgramPath(program, words[0].c_str())) return kLPrivilegedFailed;
  words[0] = program.c_str();
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  return LOsRunPrivileged(argv.data(), wait, exitStatus, pkexecPath);
}

int LRunPrivileged(const char* commandLine, bool wait, int* exitStatus) {
  return LRunPrivilegedThrough("/usr/bin/pkexec", commandLine, wait, exitStatus);
}

bool LRevealInFinder(const char* path) { return LRevealInFileManager(path); }
