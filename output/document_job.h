#pragma once
// What a caller hands to a document composer, and the page type its pages are drawn on.

#include "foundation/text/string.h"

class LProfile;

struct LDocumentJob {
  LProfile* business = nullptr;  // not owned
  bool envelope = false;         // small-paper (envelope) job
  bool landscape = false;
  LShortString number;           // the document's number (record key)
  const char* templateName = nullptr;  // a template of the shared Templates table, or none
};
using DocumentJob = LDocumentJob;

// The page type of a job: 15 for an envelope job; else PaperSize of Misc "Options" (1, 2, 24 and
// 25 kept, any other value 0), plus 12 when that is below 3 and the job is landscape.
int GetDocumentPageType(const LDocumentJob& job);
