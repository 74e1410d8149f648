// The outcome of an operation whose store step could not be made durable.
#include "business/context/operation_outcome.h"

#include "foundation/store/record_file.h"

LOperationOutcome LOperationOutcome::NotDurable(const char* message) {
  LLongString text;
  text.AssignText(message);
  const char* why = LStoreStepFailure();
  if (*why) {
    text.AppendChar(' ');
    text.Append(why);
  }
  text.Append(
      " quillmere -checkbooks shows whether the books are whole, and -checkbooks -repair puts right what can be "
      "rebuilt.");
  return Failed(text.c_str());
}
