#pragma once
// The client of the tax authority's VAT interface: sign-in (authorisation-code flow through the
// user's browser and a loopback redirect), the token request and its renewal, the obligations
// downloaded into the table `VATObligations`, a return submitted and a return fetched. Every
// request except the token request carries the fraud-prevention headers (fraud_headers.h).
// Every address is the `ApiBaseAddress` setting, which must be "https://" and a host (with an
// optional port) and nothing else; certificates are always checked. Tokens and the client secret
// live only in the enciphered settings and are never logged or shown. Failures are shown through
// the dialog's ShowMessage; stored tokens and the table stay as they were on failure.
// Main thread only (each request blocks it through a wait handler that never cancels).

#include <cstdint>

#include "business/vat/fraud_headers.h"
#include "foundation/text/string.h"

class LWaitHandler;

inline constexpr const char kLMTDSection[] = "MTDForVAT";
inline constexpr const char kLMTDDefaultApiBase[] = "https://api.service.hmrc.gov.uk";

// The window from which the user started a request: the business, its VAT registration number
// and the display values of the fraud-prevention headers. ShowMessage stands for the window's
// message boxes.
class LVatDialog {
 public:
  virtual ~LVatDialog() = default;
  virtual void ShowMessage(bool critical, const char* headline, const char* text) {}

  LShortString dataFolder;  // the business's data folder (holds VATObligations)
  LShortString vatNumber;   // `Number` of the Company record of Misc
  LMTDDisplay display;
};

class LProfile;

// Fills dialog's business fields from an open business context: its data folder and the VAT
// registration number (`Number` of the record "Company" of Misc, at most 259 bytes). False when
// the context is closed.
bool LInitVatDialog(const LProfile& profile, LVatDialog* dialog);

// The nine boxes of one return with its period. Boxes 1 to 5 are pounds (two decimals in use),
// boxes 6 to 9 whole pounds.
struct VATReturnData {
  char periodKey[260] = {};
  double vatDueSales = 0;
  double vatDueAcquisitions = 0;
  double totalVatDue = 0;
  double vatReclaimedCurrPeriod = 0;
  double netVatDue = 0;
  int32_t totalValueSalesExVAT = 0;
  int32_t totalValuePurchasesExVAT = 0;
  int32_t totalValueGoodsSuppliedExVAT = 0;
  int32_t totalAcquisitionsExVAT = 0;
};

// Box 3 (box 1 plus box 2) and box 5 (the difference of boxes 3 and 4, never negative), summed in
// whole pence (int64) so that no rounding of doubles shows in the pennies.
void LComputeVatReturnTotals(VATReturnData* data);
int64_t LPoundsToPence(double pounds);

// Signs in afresh (the stored code and tokens are cleared first) and shows the outcome.
void AuthorizeMTDApplication(LWaitHandler* wait, LVatDialog& dialog);
// The browser sign-in: 0 when a code was obtained and stored, 1 when cancelled, 2 on failure.
[[nodiscard]] int RunMTDAuthorizationDialog(LWaitHandler* wait);
// The token request (refresh grant while both tokens are stored, else the stored code). True when
// new tokens were received and stored whole; the buffers then hold them.
[[nodiscard]] bool RequestMTDTokens(LWaitHandler* wait, LShortString* accessToken, LShortString* refreshToken);

[[nodiscard]] bool RetrieveVATObligations(LWaitHandler* wait, LVatDialog& dialog, bool retryAllowed);
[[nodiscard]] bool SubmitVATReturn(LWaitHandler* wait, LVatDialog& dialog, const VATReturnData& data);
[[nodiscard]] bool ViewVATReturn(LWaitHandler* wait, LVatDialog& dialog, const char* periodKey, VATReturnData* data);

bool ParseMTDErrorReply(LWaitHandler* wait, const char* reply, LShortString* code, LShortString* message);
[[nodiscard]] bool ParseVATObligations(LWaitHandler* wait, LVatDialog& dialog, const char* reply);
[[nodiscard]] bool ParseVATReturn(LWaitHandler* wait, const char* reply, VATReturnData* data);
// The JSON body of a submission (no blanks).
void LBuildVATReturnBody(const VATReturnData& data, LLongString* body);
void AppendJsonAmount(LLongString& json, const char* name, double amount);
void TrimNumberZeros(char* number);

// The base address when it is a plain https address; false (with a message shown) otherwise.
bool LGetMTDApiBase(LVatDialog* dialog, LShortString* base);
