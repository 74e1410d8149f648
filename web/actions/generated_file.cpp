// Generated downloads through a private folder.
#include "web/actions/generated_file.h"

#include <cstdlib>
#include <string>

#include "foundation/files/data_folders.h"
#include "foundation/files/folder_tree.h"
#include "foundation/text/scanning.h"
#include "foundation/text/string.h"
#include "web/server/static_files.h"

bool LMakeGeneratedFile(const std::function<bool(const char* path)>& write, std::string& bytes) {
  bytes.clear();
  LShortString caches;
  if (!LGetCachesFolder(caches)) return false;
  std::string folder = std::string(caches.c_str()) + "/0XXXXXX";
  if (!mkdtemp(folder.data())) return false;
  const std::string path = folder + "/download";
  bool made = write(path.c_str());
  if (made) {
    LLongString text;
    made = LReadWholeFile(path.c_str(), text, 1u << 30);
    if (made) bytes.assign(text.c_str(), text.Length());
  }
  // The writers make their files beside the target and rename them over it: whatever is left in
  // the folder goes with it.
  (void)LDeleteFolderTree(folder.c_str());
  return made && !bytes.empty();
}

bool LSendGeneratedFile(LWebRequest& request, const char* contentType, const char* name,
                        const std::function<bool(const char* path)>& write) {
  std::string bytes;
  if (!LMakeGeneratedFile(write, bytes)) return false;
  (void)LSendDownload(request, bytes.data(), bytes.size(), contentType, name, false);
  return true;
}
