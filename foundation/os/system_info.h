#pragma once
// Facts about the running system: the distribution's version and name from /etc/os-release, the
// hardware's model and maker from /sys/class/dmi/id, whether a process of a command name runs (from
// /proc), and the plain text of a menu title. Every operation reports failure by its result only.
// The version is cached after the first successful read; any thread may call.

#include <cstddef>
#include <cstdint>

// Reads VERSION_ID of an os-release text ("12", "24.04", "3.19.1"): up to three numbers, missing
// ones 0. False when the text has no VERSION_ID or it does not start with a digit.
bool LParseOsReleaseVersion(const char* text, uint8_t* major, uint8_t* minor, uint8_t* patch);

// The running system's version (/etc/os-release, else /usr/lib/os-release; else the kernel's
// release from uname). False when none can be read; the numbers are then 0.
bool LGetOSVersion(uint8_t* major, uint8_t* minor, uint8_t* patch);
// PRETTY_NAME of os-release, else the kernel's name ("Linux").
void LGetOSName(char* out, size_t size);
// /sys/class/dmi/id/product_name and sys_vendor; empty when the machine does not say.
void LGetHardwareModel(char* out, size_t size);
void LGetHardwareMaker(char* out, size_t size);

// True when a process whose command name (/proc/PID/comm, at most 15 characters) is exactly name
// runs.
bool LIsProcessRunning(const char* name);

// Drops every single '&', turns "&&" into '&', and cuts the text at its first tab.
void LStripMenuAmpersands(char* out, size_t size, const char* title);
