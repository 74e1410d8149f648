#pragma once
// The command-line entry of the XML document import: quillmere --createinvoice PATH and
// quillmere --createorder PATH import the file into the default business and answer the outcome
// on standard output.
//
// Called once on the main thread of a process that runs nothing else.

#include "foundation/text/string.h"

// True for "--createinvoice" and "--createorder".
bool LIsXmlImportOption(const char* option);

// Opens the default business and imports the file at path with the import of option, showing
// the import message and the recorded documents through the program log. answer receives the
// import's answer ("OK", or "ERROR: ..."; LFormatXmlImportAnswer). Returns the exit status: 0 when
// every document was imported, 1 when the file was rejected, a write failed or the business could
// not be opened, 2 for a missing path.
int LRunXmlImportCommand(const char* option, const char* path, LLongString& answer);
