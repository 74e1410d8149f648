#pragma once
// Where a business keeps its logo: a copy in the Shared data folder's "Images" folder named after
// the business's own folder ("Logo-<business folder>" with the image's extension), so that two
// businesses never share or overwrite a copy. Only that copy is ever deleted when the logo changes
// or is cleared; a file the logo was copied from, another business's copy or any other file of the
// folder is never touched.
//
// Any thread: these only read the business's folder name and the shared folder's path.

#include "foundation/text/string.h"

class LProfile;

// The Images folder of the Shared data folder; false when the shared folder cannot be had.
bool LCompanyLogoFolder(LShortString& out);
// "Logo-<business folder>", without an extension; false when the folder gives no usable name.
bool LCompanyLogoTitle(const LProfile& profile, LShortString& out);
// The path of the business's logo copy with extension (".png", ".jpg" ...) in the Images folder.
bool LCompanyLogoCopyPath(const LProfile& profile, const char* extension, LShortString& out);
// True when path is the business's own logo copy: a file of the Images folder itself (not of a
// folder below it) whose name without its extension is the business's logo title.
bool LIsOwnCompanyLogoCopy(const LProfile& profile, const char* path);
