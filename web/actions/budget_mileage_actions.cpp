// The budget, vehicle and trip deletes.
#include "web/actions/budget_mileage_actions.h"

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "ledger/budgets.h"
#include "ledger/mileage.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"

namespace {

// The delete's questions were asked on the confirmation pages; the layers ask them again.
LAnswers AnswersYes() {
  // One set serves the three deletes of this file. A question missing here would come back as an
  // outcome that FinishBudgetMileageActions shows as a plain message, with no button to answer it.
  LAnswers answers;
  for (LQuestion question : {LQuestion::kDeleteBudgets, LQuestion::kDeleteVehicleMileage, LQuestion::kDeleteTrips})
    answers.Set(question, true);
  return answers;
}

// Opens the business, or says it cannot on a page whose OK returns to list.
bool OpenBusiness(LWebRequest& request, LProfile& profile, const char* list) {
  if (LOpenSessionBusiness(request, profile)) return true;
  LWriteMessagePage(request, list, "The business cannot be opened.");
  return false;
}

// Turns the layer's outcome into the response and must be the last step of a handler. Saved and
// cancelled both return to the list; every other kind stays visible on a message page.
void FinishBudgetMileageActions(LWebRequest& request, const LProfile& profile, const char* list, const LOperationOutcome& outcome) {
  if (outcome.IsSaved() || outcome.kind == LOutcomeKind::kCancelled) {
    request.SendRedirect(list);
    return;
  }
  // Only a failed save gets its text from LSaveFailureText, which needs the profile still open; a
  // refusal carries its own message. The pointer is used inside this one call, since a temporary
  // string behind it would be gone by the next statement.
  LWriteMessagePage(request, list,
                    outcome.kind == LOutcomeKind::kFailed ? LSaveFailureText(profile, outcome.message.c_str()).c_str()
                                                          : outcome.message.c_str());
}

}  // namespace

void HandleBudgetDelete(LWebRequest& request) {
  // True means the response is already written, so the handler must stop. The business is opened
  // only once the answer is in.
  if (LConfirmDelete(request, "budgetdelete", "budgetlist", "")) return;
  LProfile profile;
  if (!OpenBusiness(request, profile, "budgetlist")) return;
  FinishBudgetMileageActions(request, profile, "budgetlist", DeleteBudgets(profile, {request.Param("id")}, AnswersYes()));
}

void HandleVehicleDelete(LWebRequest& request) {
  if (LConfirmDelete(request, "vehicledelete", "vehiclelist", "")) return;
  const std::string name = request.Param("id");
  LProfile profile;
  if (!OpenBusiness(request, profile, "vehiclelist")) return;
  // A vehicle with trips is not deleted on this answer, which covered the vehicle alone. The
  // browser is sent on to a second question: for "Van" the target is
  // "vehicledeleterecords?id=Van".
  if (VehicleHasMileage(profile, name.c_str())) {
    LLongString next;
    next.AppendFormat("vehicledeleterecords?id=%U", name.c_str());
    request.SendRedirect(next.c_str());
    return;
  }
  FinishBudgetMileageActions(request, profile, "vehiclelist", DeleteVehicle(profile, name.c_str(), AnswersYes()));
}

void HandleVehicleDeleteRecords(LWebRequest& request) {
  const std::string name = request.Param("id");
  LLongString question;
  question.AppendFormat(
      "%s has mileage accrued. All associated mileage records will be deleted too. Would you like to delete this "
      "vehicle and associated mileage record(s)?",
      name.c_str());
  // The question is built before this call because the text is an argument on the asking request
  // and on the answering one alike. The page given here as the way back is the mileage list, while
  // the finished delete goes to the vehicle list.
  if (LConfirmAction(request, "vehicledeleterecords", "vehiclemileagelist", question.c_str(), "")) return;
  LProfile profile;
  if (!OpenBusiness(request, profile, "vehiclelist")) return;
  FinishBudgetMileageActions(request, profile, "vehiclelist", DeleteVehicle(profile, name.c_str(), AnswersYes()));
}

// DeleteTrips takes a list of keys, so the single "id" is passed as a list of one.
void HandleVehicleMileageDelete(LWebRequest& request) {
  if (LConfirmDelete(request, "vehiclemileagedelete", "vehiclemileagelist", "")) return;
  LProfile profile;
  if (!OpenBusiness(request, profile, "vehiclemileagelist")) return;
  FinishBudgetMileageActions(request, profile, "vehiclemileagelist", DeleteTrips(profile, {request.Param("id")}, AnswersYes()));
}
