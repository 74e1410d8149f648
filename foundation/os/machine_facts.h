#pragma once
// The machine facts a crash report describes: the system (os-release, the kernel from uname), the
// hardware's maker and model (/sys/class/dmi), the processor (/proc/cpuinfo), memory
// (/proc/meminfo) and the display adapters (PCI display-class devices under /sys/bus/pci). Each
// fact is empty or 0 when the machine does not say. Any thread may call; each call reads afresh.

#include <cstdint>
#include <string>
#include <vector>

struct LMachineFacts {
  std::string system;     // "Debian GNU/Linux 12 (bookworm)"
  std::string kernel;     // "Linux 6.1.0-18-amd64 x86_64"
  std::string maker;      // DMI sys_vendor
  std::string model;      // DMI product_name
  std::string processor;  // the first "model name" of /proc/cpuinfo
  int processorCount = 0;
  uint64_t memoryMB = 0;     // MemTotal
  uint64_t freeMemoryMB = 0; // MemAvailable
  std::vector<std::string> displays;  // "VVVV:DDDD" PCI vendor and device of each display adapter
};

void LReadMachineFacts(LMachineFacts* facts);

// The processor's name in a /proc/cpuinfo text: "model name", else "Hardware", else "cpu model";
// empty when none.
std::string LParseProcessorName(const char* cpuinfo);
// A figure of a /proc/meminfo text ("MemTotal") in kB; 0 when missing.
uint64_t LParseMeminfoKb(const char* meminfo, const char* key);
// The display adapters of a PCI device folder (normally /sys/bus/pci/devices), in name order.
std::vector<std::string> LListDisplayAdapters(const char* pciDevicesFolder);
