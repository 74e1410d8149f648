// The form store: the form file's path, save, load and the folder operations (list, delete,
// export, import, rename).
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "business/context/profile.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/os/file_write.h"
#include "foundation/text/format.h"
#include "reports/forms/template_report.h"

namespace {

// LCopyInstalledForms writes to the same folder with the same extension spelled out in its own
// file, so neither can change here alone.
constexpr const char* kFolderName = "TemplateReports";
constexpr const char* kExtension = ".qmf";

// These numbers are the on-disk format. Renumbering one makes the chunks of existing files count
// as unknown. The form chunk lies under the root, the name, text and field chunks lie inside it,
// and 257 to 260 lie inside a field chunk.
enum : uint16_t {
  kTagRoot = 0,
  kTagForm = 16,
  kTagFormName = 17,
  kTagReportText = 19,
  kTagField = 256,
  kTagFieldName = 257,
  kTagFieldValue = 258,
  kTagFieldDescription = 259,
  kTagFieldType = 260,
};

// Gives the forms folder of the business and makes it on demand, so even listing or loading can
// create it. On failure out stays empty.
bool FormsFolder(const LProfile& profile, LShortString& out) {
  out.Clear();
  const char* data = profile.DataFolder();
  if (!data || !*data) return false;
  LShortString folder;
  if (!LJoinPathIfFits(folder, data, kFolderName)) return false;
  (void)LCreateFolderPath(folder.c_str());
  // The result of the creation is ignored because this check decides: a folder that was already
  // there is as good as a new one.
  if (!LDirectoryExists(folder.c_str())) return false;
  out = folder;
  return true;
}

// The file name of path without its last extension.
void BaseName(const char* path, LShortString& out) {
  LShortString name;
  LGetFileName(name, path);
  std::string text = name.c_str();
  const size_t dot = text.rfind('.');
  // Only the last dot counts, so "a.b.qmf" gives "a.b". A dot at position 0 starts a hidden name
  // and is kept: ".installed-version" stays whole and is then refused by LIsValidFormName.
  if (dot != std::string::npos && dot > 0) text.resize(dot);
  out = text.c_str();
}

// Opens a file read-only under a shared lock taken without waiting; -1 when it cannot be opened
// or another process holds an exclusive lock on it.
int OpenForReading(const char* path) { return LOpenLockedFile(path, O_RDONLY, 0, LOCK_SH, 0); }

const char* const kDamaged = "Part of the form file is damaged; only the whole parts before it were read.";
const char* const kUnknownKept =
    "The form file holds parts that this version does not know. They are not shown, and are kept as they are "
    "when the form is saved.";
const char* const kUnknownNotKept =
    "The form file holds more parts that this version does not know than can be kept, so the form cannot be "
    "saved: saving it would lose them.";

}  // namespace

// The name is checked before the path is built. A valid name holds no slash, so the path cannot
// leave the forms folder. "Sales" becomes "Sales.qmf" in that folder, and a path that does not fit
// gives false.
bool LTemplateReport::GetFilePath(const char* name, LShortString& out) const {
  out.Clear();
  if (!LIsValidFormName(name)) return false;
  LShortString folder, fileName;
  if (!FormsFolder(m_business, folder)) return false;
  fileName = name;
  fileName.Append(kExtension);
  return LJoinPathIfFits(out, folder.c_str(), fileName.c_str());
}

// Writes the form and the unknown chunks that Load kept. It refuses when some unknown chunks could
// not be kept, since the rewritten file would lack them. It also fails at once when another
// process holds a lock on the file.
bool LTemplateReport::Save() {
  LShortString path;
  if (m_name.IsEmpty() || m_unknownNotKept || !GetFilePath(m_name.c_str(), path)) return false;
  // The lock is taken on the file at the path, which is made (empty) when missing; the new file
  // is written beside it and renamed over it, so a reader sees the old form or the new one whole.
  const bool existed = LFileExists(path.c_str());
  // O_CREAT makes an empty file for a new form, so existed has to be read before this call. It
  // tells the failure path below whether the file at the path is only that placeholder.
  const int lockFd = LOpenLockedFile(path.c_str(), O_RDWR | O_CREAT, kLFileMode, LOCK_EX, 0);
  if (lockFd < 0) return false;
  LReplacementFile file;
  bool ok = LCreateReplacementFile(path.c_str(), file);
  if (ok) {
    LChunkFileWriter writer;
    ok = writer.Open(file.fd, kLReportFormKind, 1, m_write);
    writer.BeginChunk(kTagForm, 0);
    writer.WriteText(kTagFormName, m_name.c_str());
    writer.WriteText(kTagReportText, m_text);
    for (const LTemplateReportField& field : m_fields) {
      writer.BeginChunk(kTagField, 0);
      writer.WriteText(kTagFieldName, field.name.c_str());
      writer.WriteText(kTagFieldValue, field.value.c_str());
      writer.WriteText(kTagFieldDescription, field.description.c_str());
      writer.WriteInt32(kTagFieldType, field.type);
      // Unknown chunks go back to the level they were read from: here inside their field, further
      // down inside the form and then under the root. Within each level they follow the known
      // chunks.
      writer.WriteChunks(field.unknownChunks);
      writer.EndChunk();
    }
    writer.WriteChunks(m_unknownFormChunks);
    writer.EndChunk();
    writer.WriteChunks(m_unknownRootChunks);
    // Close stands first so that it runs even when ok is already false; the other way round, &&
    // would skip it.
    ok = writer.Close() && ok;
    if (ok) {
      ok = LCommitReplacementFile(file, path.c_str());
      close(file.fd);
    } else {
      LDiscardReplacementFile(file);
    }
  }
  // Removes the empty file made for the lock when a new form could not be written. An older form
  // stays, because the replacement was not put in its place.
  if (!ok && !existed) (void)unlink(path.c_str());
  close(lockFd);
  if (ok) m_modified = false;
  return ok;
}

// Resets the form before reading, so a failed load leaves no fields or text of the previous form
// behind. A damaged file still answers true: what could be read is kept and m_loadProblem holds
// the message for the user.
bool LTemplateReport::Load(const char* name) {
  Reset(name);
  LShortString path;
  if (m_name.IsEmpty() || !GetFilePath(m_name.c_str(), path)) return false;
  const int fd = OpenForReading(path.c_str());
  if (fd < 0) return false;
  LChunkFileReader reader;
  if (!reader.Open(fd, kLReportFormKind)) {
    close(fd);
    return false;
  }
  for (LChunkIterator child(reader, reader.Root()); child.HasChild(); child.Next()) {
    if (child.Child().tag == kTagForm) {
      ReadForm(reader, child.Child());
    } else {
      KeepUnknownChunk(child, m_unknownRootChunks);
    }
  }
  (void)reader.Close();
  close(fd);
  if (reader.IsDamaged()) m_loadProblem = kDamaged;
  // Both problems can occur in one file; their messages are then joined with a space.
  if (m_unknownBytes > 0 || m_unknownNotKept) {
    if (!m_loadProblem.empty()) m_loadProblem += " ";
    m_loadProblem += m_unknownNotKept ? kUnknownNotKept : kUnknownKept;
  }
  m_modified = false;
  return true;
}

// Saves a chunk this code cannot interpret, so that Save can write it back. The root, the form and
// its fields share one byte budget. Once a chunk does not fit, m_unknownNotKept stays set until
// Reset, nothing more is kept, and Save refuses.
void LTemplateReport::KeepUnknownChunk(LChunkIterator& child, std::string& out) {
  // The header of a chunk counts too: a file of many empty chunks is held to the same bound.
  const uint64_t size = child.Child().length + 12;
  // Compares with what is left of the budget instead of adding to the total, so a huge size cannot
  // overflow. The subtraction cannot wrap, as m_unknownBytes grows only after this test. With 30
  // bytes left, a chunk of length 18 (18 + 12 = 30) is kept and one of length 19 is not.
  if (m_unknownNotKept || size > kLMaxUnknownChunkBytes - m_unknownBytes) {
    m_unknownNotKept = true;
    return;
  }
  if (child.ReadWhole(out)) m_unknownBytes += size;
}

void LTemplateReport::ReadForm(LChunkFileReader& reader, const LChunkHeader& form) {
  for (LChunkIterator child(reader, form); child.HasChild(); child.Next()) {
    const uint16_t tag = child.Child().tag;
    if (tag == kTagReportText) {
      std::string text;
      (void)child.ReadText(text, kLMaxReportTextBytes);
      m_text = text;
    } else if (tag == kTagField) {
      // The same limit as in AddField. Fields read so far stay, the rest of the form chunk is
      // skipped, and the mark makes Load report the damage.
      if (m_fields.size() >= kLMaxFormFields) {
        reader.MarkDamaged();
        return;
      }
      // The form name chunk is passed over: the name given to Load is the one that counts, so an
      // imported or renamed file may carry an older name inside.
      ReadField(reader, child.Child());
    } else if (tag != kTagFormName) {
      KeepUnknownChunk(child, m_unknownFormChunks);
    }
  }
}

// The chunks of a field may come in any order, and a repeated one replaces the earlier value.
void LTemplateReport::ReadField(LChunkFileReader& reader, const LChunkHeader& chunk) {
  LTemplateReportField field;
  for (LChunkIterator child(reader, chunk); child.HasChild(); child.Next()) {
    std::string text;
    switch (child.Child().tag) {
      case kTagFieldName:
        (void)child.ReadText(text, LShortString::kMaxLength);
        field.name = text.c_str();
        break;
      case kTagFieldValue:
        (void)child.ReadText(text, LShortString::kMaxLength);
        field.value = text.c_str();
        break;
      case kTagFieldDescription:
        (void)child.ReadText(text, LShortString::kMaxLength);
        field.description = text.c_str();
        break;
      case kTagFieldType:
        (void)child.ReadInt32(field.type);
        break;
      default:
        KeepUnknownChunk(child, field.unknownChunks);
        break;
    }
  }
  // A field without a name could not be found again, and AddField and UpdateField refuse type 0
  // too, so such a field is dropped.
  if (!field.name.IsEmpty() && field.type != 0) m_fields.push_back(field);
}

// Opens the file as a form and goes no further. Its chunks are not walked, so a file accepted here
// can still turn out damaged in Load. A file under another process's exclusive lock counts as not
// valid.
bool LTemplateReport::IsValidFormFile(const char* path) {
  const int fd = OpenForReading(path);
  if (fd < 0) return false;
  LChunkFileReader reader;
  const bool ok = reader.Open(fd, kLReportFormKind);
  close(fd);
  return ok;
}

// Names come in the order readdir gives, which is no particular one. A form that another process
// is saving at that moment can be absent, because its lock makes IsValidFormFile fail.
void LTemplateReport::ListForms(LStringList& out) const {
  out.RemoveAll();
  LShortString folder;
  if (!FormsFolder(m_business, folder)) return;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    LShortString path;
    if (!LJoinPathIfFits(path, folder.c_str(), entry->d_name)) continue;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    LShortString name;
    BaseName(entry->d_name, name);
    // Only names a form can be loaded under are listed.
    if (LIsValidFormName(name.c_str()) && IsValidFormFile(path.c_str())) out.Add(name.c_str());
  }
  closedir(dir);
}

bool LTemplateReport::Delete(const char* name) {
  LShortString path;
  if (!name || !*name || !GetFilePath(name, path)) return false;
  if (unlink(path.c_str()) != 0) return false;
  // If the open form was deleted, it is emptied and loses its name; Save refuses an empty name, so
  // it cannot bring the file back.
  if (m_name == name) Reset("");
  return true;
}

// Copies the file on disk, so unsaved changes of the open form are not in the export.
bool LTemplateReport::ExportTo(const char* folder, const char* name) const {
  LShortString path, target, fileName;
  if (!folder || !*folder || !name || !*name || !GetFilePath(name, path)) return false;
  LGetFileName(fileName, path.c_str());
  if (!LJoinPathIfFits(target, folder, fileName.c_str())) return false;
  return LCopyFile(path.c_str(), target.c_str());
}

// Adds a file to the forms folder without opening it: the current form is untouched, and newName
// tells the caller what to load. It stays empty on failure.
bool LTemplateReport::Import(const char* sourcePath, LShortString& newName) {
  newName.Clear();
  if (!sourcePath || !LFileExists(sourcePath) || !IsValidFormFile(sourcePath)) return false;
  LShortString base;
  BaseName(sourcePath, base);
  if (!LIsValidFormName(base.c_str())) return false;
  LShortString folder, staged;
  if (!FormsFolder(m_business, folder)) return false;
  // The copy is made under a hidden name, then linked to the first free form name: a link never
  // replaces a file, so a form that another process made meanwhile is never overwritten.
  LFormatToBuffer(staged.Buffer(), LShortString::kSize, "%s/.import-%d.tmp", folder.c_str(), static_cast<int>(getpid()));
  if (!LCopyFile(sourcePath, staged.c_str())) return false;
  bool ok = false;
  // With "Sales" and "Sales1" taken, the tries are "Sales", "Sales1" and then "Sales2", which
  // succeeds. Only EEXIST leads to the next number; another error would just repeat.
  for (int number = 0; number < 100000 && !ok; ++number) {
    LShortString name, path;
    if (number == 0) {
      name = base;
    } else {
      LFormatToBuffer(name.Buffer(), LShortString::kSize, "%s%d", base.c_str(), number);
    }
    if (!GetFilePath(name.c_str(), path)) break;  // the name grew too long
    if (link(staged.c_str(), path.c_str()) == 0) {
      ok = true;
      newName = name;
    } else if (errno != EEXIST) {
      break;
    }
  }
  (void)unlink(staged.c_str());
  if (ok) (void)LSyncFolderOf(staged.c_str());
  return ok;
}

// Moves the file only. Unsaved changes stay in memory and m_modified keeps its state. Renaming a
// form to its own name fails, since the target exists.
bool LTemplateReport::Rename(const char* newName) {
  LShortString from, to;
  if (!newName || !*newName || m_name.IsEmpty() || !GetFilePath(m_name.c_str(), from) || !GetFilePath(newName, to))
    return false;
  // Never replaces a form of the new name, even one made by another process at this moment.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return false;
  // Changed only after the file has moved, so that a later Save writes to the file under its new
  // name.
  m_name = newName;
  return true;
}
