#include "foundation/os/machine_facts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/os/system_info.h"
#include "foundation/text/blanks.h"

namespace {

// At most 64 KB of a small text file of /proc or /sys; empty when unreadable.
std::string ReadText(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while (text.size() < 65536 && (n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

std::string Trimmed(std::string_view text) { return std::string(LTrimmedView(text, LBlanks::kWhiteSpace)); }

// The value after "key<blanks>:" on the first line that starts with key.
std::string FieldValue(const char* text, const char* key) {
  const size_t keyLength = strlen(key);
  for (const char* line = text; line && *line;) {
    const char* end = strchr(line, '\n');
    const size_t length = end ? static_cast<size_t>(end - line) : strlen(line);
    if (length > keyLength && strncmp(line, key, keyLength) == 0) {
      const char* p = line + keyLength;
      while (p < line + length && (*p == ' ' || *p == '\t')) ++p;
      if (p < line + length && *p == ':') return Trimmed(std::string(p + 1, line + length));
    }
    line = end ? end + 1 : nullptr;
  }
  return "";
}

}  // namespace

std::string LParseProcessorName(const char* cpuinfo) {
  for (const char* key : {"model name", "Hardware", "cpu model"}) {
    std::string value = FieldValue(cpuinfo, key);
    if (!value.empty()) return value;
  }
  return "";
}

uint64_t LParseMeminfoKb(const char* meminfo, const char* key) {
  const std::string value = FieldValue(meminfo, key);
  return value.empty() ? 0 : strtoull(value.c_str(), nullptr, 10);
}

std::vector<std::string> LListDisplayAdapters(const char* pciDevicesFolder) {
  std::vector<std::string> names, found;
  if (DIR* folder = opendir(pciDevicesFolder)) {
    while (struct dirent* entry = readdir(folder)) {
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    closedir(folder);
  }
  std::stable_sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string device = std::string(pciDevicesFolder) + "/" + name + "/";
    // Class 0x03xxxx: display controllers.
    if (Trimmed(ReadText(device + "class")).rfind("0x03", 0) != 0) continue;
    auto id = [](std::string text) {
      text = Trimmed(text);
      return text.rfind("0x", 0) == 0 ? text.substr(2) : text;
    };
    found.push_back(id(ReadText(device + "vendor")) + ":" + id(ReadText(device + "device")));
  }
  return found;
}

void LReadMachineFacts(LMachineFacts* facts) {
  *facts = LMachineFacts();
  char text[260];
  LGetOSName(text, sizeof text);
  facts->system = text;
  struct utsname names;
  if (uname(&names) == 0) facts->kernel = std::string(names.sysname) + " " + names.release + " " + names.machine;
  LGetHardwareMaker(text, sizeof text);
  facts->maker = text;
  LGetHardwareModel(text, sizeof text);
  facts->model = text;
  facts->processor = LParseProcessorName(ReadText("/proc/cpuinfo").c_str());
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  facts->processorCount = online > 0 ? static_cast<int>(online) : 0;
  const std::string meminfo = ReadText("/proc/meminfo");
  facts->memoryMB = LParseMeminfoKb(meminfo.c_str(), "MemTotal") / 1024;
  facts->freeMemoryMB = LParseMeminfoKb(meminfo.c_str(), "MemAvailable") / 1024;
  facts->displays = LListDisplayAdapters("/sys/bus/pci/devices");
}
