#pragma once
// The page composers of every document kind, handed to the document output sets: installs the
// composer table of output/document_kinds.h. The program calls it once at start-up.

void LRegisterDocumentComposers();
