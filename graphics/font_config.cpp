// The program's fontconfig configuration (built from memory, never from the machine's files), the
// family aliases, and the per-thread pango objects over it. The configuration is handed only to the
// program's own font maps; fontconfig's default stays the machine's, which the window toolkit uses.

#include "graphics/font_config.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <strings.h>

#include <atomic>
#include <mutex>

#include "foundation/files/data_folders.h"
#include "foundation/formats/xml.h"

namespace {

// The program's family names and the installed families that carry their metrics, best first.
struct LFamilyAlias {
  // Matched without regard to case by LIsKnownFontFamily.
  const char* name;
  // Tried in order; a null ends the list early.
  const char* targets[3];
};
// Each row becomes an alias rule in the configuration and also makes its name a known family,
// whether or not a target is installed. The sans-serif row also serves the fallback that is
// appended to every request.
constexpr LFamilyAlias kAliases[] = {
    {kLSystemFontFamily, {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"Helvetica", {"Nimbus Sans", "Liberation Sans", nullptr}},
    {"Helvetica Neue", {"Nimbus Sans", "Liberation Sans", nullptr}},
    {"Arial", {"Liberation Sans", "Nimbus Sans", nullptr}},
    {"Times", {"Nimbus Roman", "Liberation Serif", nullptr}},
    {"Times Roman", {"Nimbus Roman", "Liberation Serif", nullptr}},
    {"Times New Roman", {"Liberation Serif", "Nimbus Roman", nullptr}},
    {"Courier", {"Nimbus Mono PS", "Liberation Mono", nullptr}},
    {"Courier New", {"Liberation Mono", "Nimbus Mono PS", nullptr}},
    {"sans-serif", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"serif", {"Liberation Serif", "DejaVu Serif", nullptr}},
    {"monospace", {"Liberation Mono", "DejaVu Sans Mono", nullptr}},
};

const std::vector<std::string>& PackageFontFolders() {
  static const std::vector<std::string> folders = {
      "/usr/share/fonts/truetype/liberation2",
      "/usr/share/fonts/opentype/urw-base35",
      "/usr/share/fonts/truetype/dejavu",
      "/usr/share/fonts/truetype/ancient-scripts",  // Symbola: emoji and symbols, in outlines
  };
  return folders;
}

// Folder and family names go in escaped, so that a character such as & in a path cannot break the
// markup and with it the whole configuration.
std::string BuildConfigXml(const std::vector<std::string>& folders) {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n";
  // The scan of the font folders is kept in the program's caches folder.
  LShortString caches;
  // Without a caches folder the element is left out and the rest of the configuration is still
  // written.
  if (LGetCachesFolder(caches)) {
    xml += "<cachedir>";
    LXmlAppendEscaped(xml, std::string(caches.c_str()) + "/Fonts");
    xml += "</cachedir>\n";
  }
  for (const std::string& folder : folders) {
    xml += "<dir>";
    LXmlAppendEscaped(xml, folder);
    xml += "</dir>\n";
  }
  for (const LFamilyAlias& alias : kAliases) {
    // Prefer puts the targets ahead of the requested name, so Arial is looked for as Liberation
    // Sans, then Nimbus Sans, then Arial. The same binding gives them the strength of the name
    // they stand for.
    xml += "<alias binding=\"same\"><family>";
    LXmlAppendEscaped(xml, alias.name);
    xml += "</family><prefer>";
    for (const char* target : alias.targets) {
      if (!target) break;
      xml += "<family>";
      LXmlAppendEscaped(xml, target);
      xml += "</family>";
    }
    xml += "</prefer></alias>\n";
  }
  // Every request ends with the sans-serif families and then the symbol face, so an unknown
  // family or a character the chosen font lacks (an emoji among them) is found in the program's
  // fonts rather than drawn as a box.
  xml +=
      "<match target=\"pattern\"><edit name=\"family\" mode=\"append_last\">"
      "<string>sans-serif</string><string>Symbola</string></edit></match>\n"
      "<match target=\"font\">"
      "<edit name=\"hinting\" mode=\"assign\"><bool>false</bool></edit>"
      "<edit name=\"hintstyle\" mode=\"assign\"><const>hintnone</const></edit>"
      "<edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>"
      "<edit name=\"embeddedbitmap\" mode=\"assign\"><bool>false</bool></edit>"
      "</match>\n</fontconfig>\n";
  return xml;
}

// The mutex covers config and folders together; generation is atomic so that threads can check it
// on every call without locking.
struct LFontState {
  std::mutex mutex;
  FcConfig* config = nullptr;  // guarded by mutex; each holder takes its own reference
  // Empty until the first use or the first LSetFontFolders; kept so that a configuration that
  // failed to build can be tried again with the same folders.
  std::vector<std::string> folders;
  // Raised by each LSetFontFolders; a thread whose number differs rebuilds its text objects.
  std::atomic<unsigned> generation{0};
};

// Never deleted, so code that still runs while the process exits finds a live mutex.
LFontState& State() {
  static LFontState* state = new LFontState;  // lives as long as the process
  return *state;
}

// Starts from an empty configuration, so the machine's files are not read. The caller owns the one
// reference returned; null means that creating, parsing or building failed.
FcConfig* BuildConfig(const std::vector<std::string>& folders) {
  FcConfig* config = FcConfigCreate();
  if (!config) return nullptr;
  std::string xml = BuildConfigXml(folders);
  // Parsing comes first because it supplies the folders that the build step scans.
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}

// The current configuration with a reference for the caller (FcConfigDestroy releases it), built
// on first use. Null only when fontconfig cannot make an empty configuration.
FcConfig* AcquireConfig() {
  LFontState& state = State();
  // Held during the build, so threads arriving together wait for one configuration instead of each
  // scanning the folders.
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.config) {
    if (state.folders.empty()) state.folders = PackageFontFolders();
    state.config = BuildConfig(state.folders);
    // The shared pointer stays null here, so the next call tries again.
    if (!state.config) return nullptr;
  }
  // The reference is taken while the lock is held; otherwise LSetFontFolders could release the
  // last one before the caller had its own.
  return FcConfigReference(state.config);
}

bool ConfigHasFonts(FcConfig* config) {
  if (!config) return false;
  // The set belongs to the configuration and must not be freed here.
  FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
  return fonts && fonts->nfont > 0;
}

// One per thread, holding the references that Release gives back. A null objects.layout marks it
// as not built.
struct LThreadState {
  unsigned generation = ~0u;
  PangoFontMap* fontMap = nullptr;
  LThreadTextObjects objects;

  // Layout is not released by itself, because it is the same pointer as layouts[0]. Everything is
  // reset to null afterwards, so a second call, such as the one from the destructor, does nothing.
  void Release() {
    for (PangoLayout* layout : objects.layouts) {
      if (layout) g_object_unref(layout);
    }
    if (objects.context) g_object_unref(objects.context);
    if (fontMap) g_object_unref(fontMap);
    objects = LThreadTextObjects();
    fontMap = nullptr;
  }
  ~LThreadState() { Release(); }
};

}  // namespace

bool LSetFontFolders(const std::vector<std::string>& folders) {
  LFontState& state = State();
  // Built before the lock is taken, so a slow folder scan does not hold up threads using the
  // current configuration.
  FcConfig* config = BuildConfig(folders.empty() ? PackageFontFolders() : folders);
  // Checked while this call still holds the only reference; once published, another call could
  // replace and free the configuration.
  bool hasFonts = ConfigHasFonts(config);
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // Gives up only the shared reference; font maps and callers with their own keep the old
    // configuration alive.
    if (state.config) FcConfigDestroy(state.config);
    // May be null after a failed build; AcquireConfig then builds again from the folders stored
    // next.
    state.config = config;
    state.folders = folders.empty() ? PackageFontFolders() : folders;
    // Raised under the lock with the new configuration in place, so a thread that sees the new
    // number also acquires the new configuration.
    state.generation.fetch_add(1);
  }
  return hasFonts;
}

bool LFontsAvailable() {
  FcConfig* config = AcquireConfig();
  bool has = ConfigHasFonts(config);
  if (config) FcConfigDestroy(config);
  return has;
}

bool LIsKnownFontFamily(const char* family) {
  if (!family || !*family) return false;
  // An alias counts as known before any configuration is acquired, so "arial" gives true even with
  // no fonts installed.
  for (const LFamilyAlias& alias : kAliases) {
    if (strcasecmp(alias.name, family) == 0) return true;
  }
  FcConfig* config = AcquireConfig();
  if (!config) return false;
  bool found = false;
  FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
  for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
    FcChar8* name = nullptr;
    // One font can carry several family names, for instance in different languages; the loop ends
    // when index n has no value.
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
      if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) {
        found = true;
        break;
      }
    }
  }
  FcConfigDestroy(config);
  return found;
}

// The first matching font in the set wins. The three outputs are written only on success, so
// callers set their own defaults.
bool LFindFontByName(const char* name, std::string* family, bool* bold, bool* italic) {
  if (!name || !*name) return false;
  FcConfig* config = AcquireConfig();
  if (!config) return false;
  bool found = false;
  FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
  for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
    FcPattern* font = fonts->fonts[i];
    for (const char* property : {FC_POSTSCRIPT_NAME, FC_FULLNAME}) {
      FcChar8* value = nullptr;
      for (int n = 0; FcPatternGetString(font, property, n, &value) == FcResultMatch; ++n) {
        if (strcasecmp(reinterpret_cast<const char*>(value), name) != 0) continue;
        FcChar8* familyName = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &familyName) != FcResultMatch) continue;
        // These defaults stand when the font has no such property, as a failed FcPatternGetInteger
        // leaves them unchanged. The weight is on fontconfig's scale, where bold is 200, not
        // pango's 700.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        *family = reinterpret_cast<const char*>(familyName);
        *bold = weight >= FC_WEIGHT_BOLD;
        *italic = slant != FC_SLANT_ROMAN;
        found = true;
        break;
      }
      if (found) break;
    }
  }
  // The strings read above belong to the configuration, so the family had to be copied out before
  // this release.
  FcConfigDestroy(config);
  return found;
}

// The pointers last until a later call on the same thread finds a new generation and releases
// them, so callers should fetch them again rather than keep them.
LThreadTextObjects& LGetThreadTextObjects() {
  thread_local LThreadState threadState;
  // Read before the configuration is acquired. If the folders change in between, the thread holds
  // the new fonts under the old number and merely rebuilds once more; the other order could leave
  // old fonts marked as current.
  unsigned generation = State().generation.load();
  if (threadState.objects.layout && threadState.generation == generation) return threadState.objects;
  threadState.Release();
  threadState.generation = generation;

  FcConfig* config = AcquireConfig();
  // A new map, not the shared default, so the settings below stay with this thread. The FreeType
  // kind is what makes the cast to a fontconfig map valid.
  threadState.fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (config) {
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(threadState.fontMap), config);
    FcConfigDestroy(config);  // the font map keeps its own reference
  }
  // At 72 units per inch a 13-point font is 13 units high; at 96 it would be about 17.3.
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(threadState.fontMap), 72.0);
  PangoContext* context = pango_font_map_create_context(threadState.fontMap);
  pango_cairo_context_set_resolution(context, 72.0);
  pango_context_set_round_glyph_positions(context, FALSE);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  // Hinted metrics would round advances to whole units, and text widths would no longer grow
  // evenly with the size.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  // The context has taken its own copy of the options.
  cairo_font_options_destroy(options);
  threadState.objects.context = context;
  // Taken by reference so the new layout lands in the array, which owns it until Release.
  for (PangoLayout*& layout : threadState.objects.layouts) layout = pango_layout_new(context);
  // Set last, since a non-null layout is the sign that the objects are complete.
  threadState.objects.layout = threadState.objects.layouts[0];
  return threadState.objects;
}
