#pragma once
// The table of the application's sales pages and their actions, registered with the web server's
// page registry at every start of the server. A name is registered only once its page exists:
// the names of pages still to come are answered like any unknown address (the web root's 404).
//
// The flags carry every access rule: pages need a session; the deletes and the item-row save ask
// first and admit only a posted answer with the form token from a user who is not a viewer (who
// is refused the question as well); the forms admit their submission only as a data change; the
// filter requests are data changes.
//
// Thread safety: call while no request is served, or at any time (the registry locks).

#include <cstddef>

#include "web/server/page_registry.h"

// An entry of a page table: the page name, its handler and its registry flags.
struct LSalesPageEntry {
  const char* name;
  void (*handler)(LWebRequest&);
  unsigned flags;
};

// The flags of the tables' entries: a page; a form whose submission is a data change; a question
// whose posted answer is a data change of a user who is not a viewer; a plain data change; a
// document form.
inline constexpr unsigned kLSalesPage = kLPageNeedsSession;
inline constexpr unsigned kLSalesForm = kLPageNeedsSession | kLPageChangesOnAnswer;
inline constexpr unsigned kLSalesAsksFirst = kLPageNeedsSession | kLPageChangesOnAnswer | kLPageRefusesViewers;
inline constexpr unsigned kLSalesChange = kLPageNeedsSession | kLPageChangesData;
// A document form, whose opening replaces the session's working draft.
inline constexpr unsigned kLSalesDocumentForm = kLPageDocumentForm;

// Registers every entry of the table, in its order.
void LRegisterSalesPageTable(LWebPageRegistry& registry, const LSalesPageEntry* entries, size_t count);

void LRegisterSalesWebPages(LWebPageRegistry& registry);
