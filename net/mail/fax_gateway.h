#pragma once
// A fax is an e-mail to an e-mail-to-fax gateway: the cleaned number at the gateway's domain
// (setting Fax/Gateway), with the document attached as a PDF, sent through LSendEmailMessage.
// Results as LSendEmailMessage. Any thread.

class LWaitHandler;

struct LFaxJob {
  const char* number = "";     // as entered, possibly with blanks, parentheses, commas and periods
  const char* pdfPath = nullptr;  // the PDF to send, or null for none
};

[[nodiscard]] int LSendFaxByEmail(LWaitHandler* wait, const LFaxJob& job);

// The number without blanks, "(", ")", "," and "."; every other character stays.
void LCleanFaxNumber(const char* number, char* out, unsigned long size);
