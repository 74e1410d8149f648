/*
 * Works out the text of a ship-to box from the billing text, the document's stored address and the
 * customer's shipping block. StartShipToState fills a state once from the document and the user
 * setting; RefreshShipTo then reads and updates that state at each refresh. The setting only seeds
 * the state, and RememberSameAsBilling is the one place here that writes it.
 */
#include "business/documents/ship_to.h"

#include "business/context/profile.h"
#include "business/documents/address_block.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/scanning.h"

namespace {

constexpr const char* kShipToSection = "Settings";
constexpr const char* kKey = "SameAsBillingAddress";

// The customer's shipping block; false when name names no customer.
bool CustomerShipTo(const LProfile& profile, const char* name, LLongString& block) {
  LLongString trimmed(name);
  LTrim(trimmed);
  LDataRecord customer;
  // The trimmed name itself is the record key, and block stays untouched when no record loads.
  if (trimmed.IsEmpty() || !profile.m_customers || !customer.Load(profile.m_customers->Folder(), trimmed.c_str()))
    return false;
  LBuildAddressBlock(customer, kLShippingAddressFields, block);
  return true;
}

}  // namespace

bool ReadSameAsBillingSetting() {
  LShortString text;
  (void)LGetSetting(kShipToSection, kKey, "", &text);
  return !text.IsEmpty() && text.c_str()[0] != '0';
}

bool RememberSameAsBilling(bool sameAsBilling) {
  // Every recording remembers it: the settings file is written only when the setting changes.
  return !sameAsBilling || ReadSameAsBillingSetting() || LSetCurrentUserSetting(kShipToSection, kKey, "1");
}

void StartShipToState(const LDataRecord* document, LShipToState& state) {
  // A state used before starts afresh, so no earlier answer or address carries over.
  state = LShipToState();
  state.previousSameAsBilling = ReadSameAsBillingSetting();
  LLongString address;
  if (document) {
    document->GetLongString("ShippingAddress", "", state.storedShipTo);
    document->GetLongString("Address", "", address);
  }
  // With a null document both texts are empty and therefore equal, so a new document is settled
  // without a question too.
  if (state.storedShipTo.View() == address.View() || (!address.IsEmpty() && state.storedShipTo.IsEmpty())) {
    state.replaceAsked = true;
    state.useCustomerShipTo = true;
  }
}

LOperationOutcome RefreshShipTo(LProfile& profile, LShipToState& state, bool sameAsBilling, const char* billing,
                                const char* customer, const LAnswers& answers, LLongString& shipTo) {
  if (sameAsBilling) {
    shipTo.AssignText(billing);
  } else if (state.previousSameAsBilling) {
    LLongString block;
    const bool known = CustomerShipTo(profile, customer, block);
    if (state.storedShipTo.IsEmpty()) {
      shipTo.AssignText(known ? block.c_str() : "");
    } else {
      if (known && !state.replaceAsked && block.View() != state.storedShipTo.View()) {
        const LAnswer answer = answers.Get(LQuestion::kReplaceShipTo);
        // Returns before previousSameAsBilling is updated. The repeated call with the answer
        // therefore enters this branch again; updating it first would make that call leave shipTo
        // unchanged.
        if (answer == LAnswer::kUnasked)
          return LOperationOutcome::Ask(LQuestion::kReplaceShipTo, "Replace shipping address with current customer address?",
                                        "Warning: Customer Shipping Address Changed", "Replace", "No");
        state.replaceAsked = true;
        state.useCustomerShipTo = answer == LAnswer::kYes;
      }
      // An unknown customer falls back to the stored address even when "Replace" was settled.
      shipTo.AssignText(known && state.useCustomerShipTo ? block.c_str() : state.storedShipTo.c_str());
    }
  }
  state.previousSameAsBilling = sameAsBilling;
  return LOperationOutcome::Saved();
}
