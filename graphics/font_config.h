#pragma once
// The program's own font configuration. Text is laid out only with the fonts the program installs
// (Liberation, the URW base fonts, DejaVu), never with whatever else a machine has, under the
// program's own family names: Helvetica, Arial, Times, Times New Roman, Courier, Courier New and
// the system font resolve to fonts with the same metrics. Hinting is off and glyph positions are
// not rounded, so a text measures the same on screen, in a preview bitmap and in a PDF.
//
// The configuration is not made fontconfig's default: the window toolkit draws its controls in the
// desktop's own interface font, through the machine's configuration, and measures them with it.
//
// Thread rule: the configuration is process-wide and may be read by any thread; each thread lays
// text out with its own font map and layout objects (LGetThreadTextObjects), since those are not
// safe to share.

#include <string>
#include <vector>

struct _PangoContext;
struct _PangoLayout;

// Family name of the system font in the program's configuration.
inline constexpr const char kLSystemFontFamily[] = "Quillmere System";
// Point size of the system font.
inline constexpr double kLSystemFontSize = 13.0;

// Replaces the font folders (an empty list restores the packages' folders). Texts laid out
// afterwards, on every thread, use the new configuration. Returns whether at least one font was
// found there; with none, text still lays out and draws (as empty boxes, never a crash) and
// measures with the fallback metrics of the text library.
bool LSetFontFolders(const std::vector<std::string>& folders);

// True when the current configuration holds at least one font.
bool LFontsAvailable();

// True when family names a family of the configuration: one of its aliases or an installed family
// (compared without regard to case).
bool LIsKnownFontFamily(const char* family);

// Looks a face up as a font name (PostScript or full name, such as "LiberationSans-Bold" or
// "Nimbus Sans Bold"). On success stores its family, whether it is bold and italic, and returns
// true.
bool LFindFontByName(const char* name, std::string* family, bool* bold, bool* italic);

// This thread's text objects, built on first use and again after the configuration changed.
inline constexpr int kLThreadTextLayouts = 8;
struct LThreadTextObjects {
  _PangoContext* context = nullptr;  // 72 units per inch: one font point is one drawing unit
  _PangoLayout* layout = nullptr;    // reused by every call on the thread
  // Layouts of the thread's context (the first is layout) that keep the last few texts laid out,
  // so that a text measured and drawn a little later is not shaped twice.
  _PangoLayout* layouts[kLThreadTextLayouts] = {};
};
LThreadTextObjects& LGetThreadTextObjects();
