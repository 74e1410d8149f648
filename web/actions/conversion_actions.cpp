// The three conversions of the order and quote lists.
#include "web/actions/conversion_actions.h"

#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "business/documents/document_conversion.h"
#include "foundation/formats/date_time.h"
#include "web/pages/list_filters.h"
#include "web/pages/page_helpers.h"
#include "web/pages/page_questions.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"

// Runs one conversion from request to response: it picks the page name and the way back from the
// two kinds, opens the business, converts with today's date, and then answers with a question
// page, a message page or a redirect. The target is tested first, so a conversion to an order is
// "quoteco" whatever the source; otherwise an order gives "orderci" and a quote "quoteci".
void LHandleConversion(LWebRequest& request, LDocumentKind from, LDocumentKind to) {
  const bool toOrder = to == LDocumentKind::kOrder, fromOrder = from == LDocumentKind::kOrder;
  const char* page = toOrder ? "quoteco" : fromOrder ? "orderci" : "quoteci";
  const char* sourceList = LDocumentKindOf(from).listPage;
  LLongString back;
  back.AppendFormat("%s?type=%U", sourceList, *request.Param("type") ? request.Param("type") : "recorded");
  const std::string number = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) {
    LWriteMessagePage(request, back.c_str(), "The business cannot be opened.");
    return;
  }
  LShortString today;
  LFormatDate(time(nullptr), today);
  // An answered question arrives as a new request, so the conversion starts again from the top
  // with the answers given so far.
  const LAnswers answers = LReadPageAnswers(request.Param("answers"));
  LOperationOutcome outcome;
  std::string made;
  if (toOrder) {
    LSalesDocumentResult result;
    outcome = ConvertQuotesToOrder(profile, number.c_str(), "", today.c_str(), answers, result);
    // The result lives only in this block, so the new number is copied out for the redirect below.
    made = result.number.c_str();
  } else {
    LInvoiceResult result;
    outcome = !fromOrder
                  ? ConvertQuotesToInvoice(profile, number.c_str(), "", today.c_str(), answers, result,
                                           request.Session().GetValue("user"))
                  : ConvertOrderToInvoice(profile, number.c_str(), today.c_str(), answers, result,
                                          request.Session().GetValue("user"));
    made = result.number.c_str();
  }
  // Questions are tested before the general "not saved" case, which would otherwise show them on a
  // message page that cannot be answered.
  if (outcome.IsQuestion()) {
    LWriteActionQuestionPage(request, page, back.c_str(), outcome);
    return;
  }
  if (outcome.kind == LOutcomeKind::kCancelled) {
    request.SendRedirect(back.c_str());
    return;
  }
  if (!outcome.IsSaved()) {
    LWriteMessagePage(request, back.c_str(),
                      outcome.message.IsEmpty() ? "The document could not be converted." : outcome.message.c_str());
    return;
  }
  // The list the conversion leads to shows the new document whatever its remembered filter.
  const char* list = LDocumentKindOf(to).listPage;
  // Noted before the redirect, because the list is drawn by the browser's next request.
  LNoteSavedDocument(request, list, made.c_str());
  request.SendRedirect((std::string(list) + "?type=recorded").c_str());
}
