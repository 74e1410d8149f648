// Setting the company logo: checking the image, copying it into the images folder and naming the
// copy in the company record.

#include "windows/preview/company_logo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "business/context/company_logo_files.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include <cerrno>
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/os/standard_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/text/scanning.h"
#include "foundation/text/unicode.h"
#include "graphics/bitmap.h"
#include "graphics/image_decode.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"


// Turns an image file picked by the user into the business's logo, or tells in a message box why
// it was refused. LChooseCompanyLogo gets the path and leaves the work to LSetCompanyLogo, which
// tests the file, writes the copy, commits the company record and only then removes an earlier
// copy. The order matters: the record does not name a copy before it is written, and an earlier
// copy under another name is still there when the commit fails.
bool LSetCompanyLogo(LProfile& profile, const char* path, LShortString& error) {
  error = "";
  struct stat info;
  if (!path || lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "The logo must be an image file, not a link or a folder.";
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) > kImageMaxFileBytes) {
    error = "The logo file is too large.";
    return false;
  }
  LLongString bytes;
  // The limit is passed again because the file can grow between lstat and this read.
  if (!LReadWholeFile(path, bytes, kImageMaxFileBytes)) {
    error = "The logo file cannot be read.";
    return false;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.c_str());
  const LImageKind kind = LSniffImage(data, bytes.Length());
  LBitmap bitmap;
  // The contents decide, not the file's name: a JPEG called logo.png is accepted and copied as
  // .jpg. Decoding here refuses a damaged image before anything is written; the bitmap itself is
  // not used further.
  if ((kind != LImageKind::Png && kind != LImageKind::Jpeg) ||
      LDecodeImageBytes(data, bytes.Length(), bitmap, nullptr) != 0) {
    error = "The logo file is not a PNG or JPEG image, or it is damaged.";
    return false;
  }
  LShortString images, title, destination;
  if (!LCompanyLogoFolder(images) || !LCompanyLogoTitle(profile, title)) {
    error = "The images folder cannot be had.";
    return false;
  }
  // EEXIST is the normal answer once the folder has been made, so it counts as success.
  if (mkdir(images.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "The images folder cannot be made.";
    return false;
  }
  LShortString name = title;
  name.Append(kind == LImageKind::Png ? ".png" : ".jpg");
  if (!LJoinPathIfFits(destination, images.c_str(), name.c_str()) ||
      !LReplaceFileWith(destination.c_str(), bytes.c_str(), bytes.Length())) {
    error = "The logo could not be copied into the images folder.";
    return false;
  }
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) {
    error = "The company record cannot be written.";
    return false;
  }
  LDataRecord company;
  company.Get(misc.c_str(), kMiscCompany);
  LShortString old;
  // The old path must be read before SetString replaces it; the removal after the commit needs it.
  company.GetString("LogoJpeg", "", old);
  company.SetString("LogoJpeg", destination.c_str());
  // The document preview hides its Set Logo item when it reads a value other than 0 here.
  company.SetString("LogoImage", "1");
  if (!company.Commit()) {
    error = "The company record cannot be written.";
    return false;
  }
  // Only this business's own earlier copy (the other extension) goes.
  if (strcmp(old.c_str(), destination.c_str()) != 0 && LIsOwnCompanyLogoCopy(profile, old.c_str())) (void)unlink(old.c_str());
  return true;
}

bool LChooseCompanyLogo(LWindow* owner, LProfile& profile) {
  LShortString pictures;
  (void)LGetUserFolder(pictures, kLPicturesDirectory, "Pictures");
  std::string folder = LUtf8Truncated(pictures.c_str(), 260);
  std::string path;
  if (!LShowOpenFileDialog(owner ? owner->m_view : nullptr, &path, "Select Company Logo", &folder,
                           "Image Files\0*.jpeg;*.jpg;*.png\0\0", "jpg", nullptr, nullptr)) {
    return false;
  }
  LShortString error;
  // A cancelled panel has already returned without a message; only a refused file reaches the box.
  if (LSetCompanyLogo(profile, path.c_str(), error)) return true;
  LShowErrorBox(owner, error.c_str(), "Set Logo");
  return false;
}
