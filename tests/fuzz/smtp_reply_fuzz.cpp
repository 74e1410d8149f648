// Fuzz target of the SMTP reply reader: the input is what a server sends. It goes through a real
// socket pair into LSmtpReadEhloReply until the connection ends, and its lines through the
// recipient tokenizer and the header encodings.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_connection.h"
#include "foundation/threads/wait_handler.h"
#include "net/mail/email_list.h"
#include "net/mail/mime_message.h"
#include "net/mail/smtp_client.h"
#include "net/socket_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    LEmailListTokenizer list;
    for (list.Begin(line.c_str()); !list.current.IsEmpty(); list.Next()) {
    }
    (void)LIsSendableRecipientList(line.c_str());
    LStringLongTemplate<char> out;
    LMimeEncodeWord(out, line.c_str());
    LMimeFileNameParameter(out, "filename", line.c_str());
    start = end + 1;
  }
  int connection = LFuzzConnectionHolding(data, size);
  if (connection < 0) return 0;
  LBlockingWaitHandler wait;
  LSocketStream stream;
  stream.Attach(&connection);
  for (int replies = 0; replies < 10000; ++replies) {
    int code = 0;
    bool startTls = false;
    LShortString text;
    if (LSmtpReadEhloReply(&wait, &stream, &startTls, &code, &text, 100) != 0) break;
  }
  return 0;
}
