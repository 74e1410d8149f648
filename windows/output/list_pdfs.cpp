// Save as PDF of a document list's selection.
#include "windows/output/list_pdfs.h"

#include <cstdio>

#include "business/context/profile.h"
#include "business/records/record_rows.h"
#include "business/tax/business_text.h"
#include "foundation/files/data_folders.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "windows/output/document_output.h"

void LSaveListedPdfs(LWindow* owner, LProfile& profile, const LListPdfKind& kind,
                     const std::vector<std::string>& numbers, const char* instructions) {
  if (numbers.empty()) return;
  LShortString folder;
  LGetSetting(kind.folderSection, "SaveFolder", "", &folder);
  if (folder.IsEmpty()) (void)LGetUserFolder(folder, kLDocumentDirectory, "Documents");
  LCompanyDetails company;
  LReadCompanyDetails(profile, company);
  LShortString title;
  LFormatShortText(title, kind.titleFormat, company.name.c_str());
  LDocumentJob job;
  job.business = &profile;
  job.labelInstructions = instructions;
  if (numbers.size() == 1) {
    job.number = numbers.front().c_str();
    if (SaveDocumentAsPdf(kind.output, owner, job, title.c_str(), folder))
      (void)LSetCurrentUserSetting(kind.folderSection, "SaveFolder", folder.c_str());
    return;
  }
  std::string chosen = folder.c_str();
  if (!LChooseFolder(owner->m_view, &chosen, "Locate Save Folder", true, nullptr, folder.c_str())) return;
  bool asked = false, overwriteAll = false;
  for (const std::string& number : numbers) {
    if (kind.existsKind && !overwriteAll && DocumentPdfExists(profile, number.c_str(), chosen.c_str(), kind.existsKind)) {
      if (asked) continue;
      asked = true;
      overwriteAll = ConfirmWithTwoButtons(owner->m_view, kind.overwrite, kind.overwriteTitle, "Overwrite", "Cancel");
      if (!overwriteAll) continue;
    }
    job.number = number.c_str();
    if (!SaveDocumentPdfToFolder(kind.output, owner, job, title.c_str(), chosen.c_str())) break;
  }
  (void)LSetCurrentUserSetting(kind.folderSection, "SaveFolder", chosen.c_str());
}
