#pragma once
// What the item-lines editor and its dialogs read and write of the business, without a window:
// the settings records, the items, tax choice names, the percentage of an amount, and the two
// settings a discount choice stores. Reads never create a table folder.
//
// Thread safety: reentrant; records belong to the calling thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/text/string.h"
#include "graphics/color.h"

class LProfile;
class LWindow;

// The text colour of a line whose item would fall below its warning quantity: dark red.
inline constexpr LRGBColor kStockWarningColor{0xBE00, 0, 0};

// The Items record of code, read for looking only; false when there is none.
[[nodiscard]] bool LoadItem(const LProfile& profile, const char* code, LDataRecord& item);
// Calls visit with each item (code and record) in code order (bytes) until it returns false.
void ForEachItem(const LProfile& profile, const std::function<bool(const char* code, const LDataRecord& item)>& visit);
// The name of tax choice index choice: empty for 0 or less, "None" for 1, the name of rate k for k + 1.
void GetTaxChoiceName(const LDataRecord& tax, int choice, LShortString& out);
// The names of the business's tax rates 1 to TaxSystem in case-blind order (equal names in rate
// order), as the tax lists offer them.
std::vector<std::string> SortedTaxNames(const LDataRecord& tax);
// percent of amount, truncated toward zero, exactly (percent to millionths); false when the
// percentage is not a finite number within range or the result does not fit.
[[nodiscard]] bool PercentageOfAmount(double percent, int64_t amount, int64_t* out);
// Misc Invoice DiscountType (the discount mode the dialog opens with next time); 0 when unset.
int ReadDiscountType(const LProfile& profile);
// Stores it; false when the settings could not be written.
bool StoreDiscountType(const LProfile& profile, int mode);
// Misc Options DontShowDiscountColumn = "0": every document window shows the discount column from
// then on. False when the settings could not be written.
bool ShowDiscountColumnForGood(const LProfile& profile);

// The sales tax settings of the business that the "Setup Taxes..." choice of a tax cell opens,
// modally over owner; true when they were shown (the lines' window then hears that the taxes may
// have changed). The application installs the opener; without one nothing opens.
void LSetTaxSetupOpener(bool (*opener)(LProfile& business, LWindow* owner));
bool OpenTaxSetup(LProfile& business, LWindow* owner);
