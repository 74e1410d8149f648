// Printing and e-mailing a document list's selection.
#include "windows/output/list_outputs.h"

#include "business/context/profile.h"
#include "output/document_print.h"
#include "windows/output/document_sending.h"
#include "windows/output/email_to_many_dialog.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

void LPrintListed(LDocumentOutputKind kind, LProfile& profile, LWindow* owner, const std::vector<std::string>& numbers,
                  const char* instructions) {
  LDocumentJob job;
  job.business = &profile;
  job.labelInstructions = instructions;
  for (const std::string& number : numbers) {
    if (number.empty()) break;
    job.number = number.c_str();
    if (!PrintDocument(kind, profile, owner, job)) break;
  }
}

namespace {

void ShowListEmailFailure(LWindow* owner, const LShortString& error) {
  if (error.IsEmpty()) return;
  LMessageBox box(owner->m_view, error.c_str(), "Failed to Send Email.");
  box.m_style = kLAlertCritical;
  box.Show();
}

}  // namespace

void LEmailListed(LWindow* owner, const std::vector<std::string>& numbers, const LListEmail& email) {
  if (numbers.empty()) return;
  LShortString error;
  if (numbers.size() < 2) {
    LEmailRecipient to;
    to.alwaysAsk = email.asksForOne;
    to.askWhenInvalid = true;
    if (!email.send(numbers.front().c_str(), to, error) && email.showsSingleFailure) ShowListEmailFailure(owner, error);
    return;
  }
  LEmailToManyDialog many;
  if (email.documents) many.documents = email.documents;
  if (email.party) many.party = email.party;
  if (!many.Run(owner->m_view)) return;
  for (const std::string& number : numbers) {
    LEmailRecipient to;
    to.givenAddress = many.oneAddressForAll ? many.address.c_str() : "";
    to.useGiven = many.oneAddressForAll;
    to.alwaysAsk = false;
    to.askWhenInvalid = (email.asksWhenOneForAll || !many.oneAddressForAll) && many.promptWhenMissing;
    error.Clear();
    if (email.send(number.c_str(), to, error) || !many.oneAddressForAll || !email.stopsAtFailure) continue;
    if (email.showsStopFailure) ShowListEmailFailure(owner, error);
    return;
  }
}
