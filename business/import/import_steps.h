#pragma once
// How an import of many documents spreads their recording over store steps.
//
// Documents recorded in one store step: enough that the records they share are written once for
// many of them and the disk is synced seldom (each step ends in a sync that waits for the disk),
// few enough that the customers and items they change are not held from other writers for long (a
// step keeps their locks until it commits: a step of 512 invoices a fraction of a second). The
// first step is smaller, so the first documents of a file are on file soon; each step after it
// doubles up to the most.

#include <algorithm>
#include <cstddef>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/store/record_read_scope.h"

inline constexpr size_t kLImportFirstStepDocuments = 128;
inline constexpr size_t kLImportMostStepDocuments = 512;

// The documents of the step after one of step documents.
inline size_t LNextImportStepDocuments(size_t step) { return std::min(step * 2, kLImportMostStepDocuments); }

// The reads of an import's documents while they are checked, and for a step of them until they
// are recorded: the settings, accounts and items (LDocumentReadScope), and the customers, whose
// record every document's checks read for its address and terms, each read from its file once.
class LImportReadScope {
 public:
  explicit LImportReadScope(const LProfile& profile) : m_documents(profile) {
    if (profile.m_customers) m_customers.Serve(profile.m_customers->Folder());
  }

 private:
  LDocumentReadScope m_documents;
  LRecordReadScope m_customers;
};
