#pragma once
// The survey's requests: the like-it page opened in the browser and the comment posted to the
// maker's report script (https only; the usage parameters only with the user's consent).
//
// Main thread (the post blocks through its wait handler).

#include <string>

class LMakerPresenter;
class LWaitHandler;

// The like-it page on the main web site; empty when the site is not set.
std::string LLikeItPageAddress(LMakerPresenter& presenter);
// Whether the survey can run: the main web site is set.
bool LIsSurveyAvailable();
// Posts the comment to "/cgi-bin/report.exe" on the CGI site when it is longer than 10 bytes. 0 when
// it was posted; 2 when it was not sent (too short, no https CGI site) or failed; 1 cancelled.
int SubmitComment(LWaitHandler* wait, const std::string& comment, LMakerPresenter& presenter);
