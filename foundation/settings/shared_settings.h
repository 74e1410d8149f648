#pragma once
// The shared settings file: settings of the installation as a whole, shared by the desktop
// application and the background service (currency rates, counters of related programs, the crash
// reporter's identifiers), in "SharedSettings.xml" of the Shared data folder. The file is read
// whole at every access and rewritten whole at every change; nothing is kept in memory.
//
// Format: one element per section at the top level, one element per key inside it, the value in
// the key element's attribute "value", written with indent 0 and no declaration:
//   <CurrencyRates>
//   	<Count value="2"/>
//   </CurrencyRates>
// Names that the XML reader could not read back as names (a blank in "Name 1", a '/', '=', '<',
// '>', '&', a quote, a control byte, a leading '!' or '?') are written with each such byte as
// _xHHHH_ (its code in four hex digits), and a '_' that would begin such a sequence as _x005F_;
// every other name is written as it is given, so "Count" stays "Count" and "Name 1" is stored as
// "Name_x0020_1".
//
// Changes run under one exclusive lock (on the hidden file ".SharedSettings.xml.lock" beside it)
// from the read to the write, and replace the file by a synced temporary file renamed over it, so
// two processes changing settings at once lose nothing and a reader sees the old or the new file
// whole. Files are 0600, folders 0700. Any thread may call these functions.

#include "foundation/text/string.h"

class LXmlElement;

// The file's name in the Shared data folder.
inline constexpr const char kLSharedSettingsFileName[] = "SharedSettings.xml";

// Time-out of the writers' lock.
inline constexpr int kLSharedSettingsLockTimeoutMs = 5000;

// The file's path; the folders are created when missing. False (empty out) when there is none.
bool LGetSharedSettingsPath(LShortString& out);

// Loads the file into root (a nameless element, preserve set). A missing file gives an empty tree;
// a damaged one what the reader understood. False only when an existing file could not be read.
bool LLoadSharedSettings(LXmlElement& root);

// The value of key in section, cut to 259 bytes; the default (and false) when the file, the
// section, the key or its value attribute is missing. The first section and key of a name count.
bool LGetSharedSetting(const char* section, const char* key, const char* defaultText, LShortString* out);

// An empty or missing value gives the default; otherwise strtol base 10 of the text.
int LGetSharedSettingInt(const char* section, const char* key, int defaultValue);

// Sets key in section to value: the section and key elements are appended when missing, an
// existing value attribute is replaced. False, and the file unchanged, when the section or key is
// empty, the lock is not had within kLSharedSettingsLockTimeoutMs, the existing file cannot be
// read, or the new file cannot be written.
bool LSetSharedSetting(const char* section, const char* key, const char* value);

// Writes the tree's top-level nodes as the whole file (under the writers' lock, atomically). False
// when it could not be written; the old file then stays.
bool LWriteSharedSettings(const LXmlElement& root);
