#pragma once
// The company logo chosen from the document preview: the image file is checked to decode as a PNG
// or JPEG image, then copied, through a replacement file renamed into place (0600), into the
// Shared data folder's "Images/" folder (0700) under a name of the business's own ("Logo-<business
// folder>.png" or ".jpg"), and only then do Misc "Company" LogoJpeg and LogoImage name it. A
// previous copy is deleted only when it is this business's own copy in that folder, so a file that
// another business's logo names, or any file outside the folder, is never touched.
//
// Main thread for the panel; LSetCompanyLogo runs on any thread with its own business context.

#include "foundation/text/string.h"

class LProfile;
class LWindow;

// Asks for the image in the open-file panel ("Select Company Logo", starting in the Pictures
// folder) and sets it; a refused file is told in a message box. True when the logo changed.
bool LChooseCompanyLogo(LWindow* owner, LProfile& profile);

// Sets the file at path as the logo. False with the reason in error, and the business and its
// logo copy as they were, when the file is no image, too large, a link or cannot be copied.
[[nodiscard]] bool LSetCompanyLogo(LProfile& profile, const char* path, LShortString& error);
