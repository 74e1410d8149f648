// The single-instance channel: the command-line block, the command handlers of the first instance,
// its listener and connection threads, and the second instance's forwarding.
#include "app/desktop/single_instance.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "app/desktop/xml_script.h"
#include "app/service/main_queue.h"
#include "app/service/service_messages.h"
#include "business/import/import_command.h"
#include "foundation/log/program_log.h"
#include "ledger/transaction_import_command.h"
#include "net/socket_ops.h"

// ---- The block ----

void LBuildCommandLineBlock(LCommandLineBlock* block, int argc, const char* const* argv) {
  memset(block, 0, sizeof *block);
  const int count = argc < 0 ? 0 : (argc > kLCommandLineSlots ? kLCommandLineSlots : argc);
  block->count = count;
  for (int i = 0; i < count; ++i) {
    const char* text = argv[i] ? argv[i] : "";
    const size_t length = LUtf8CutLength(text, strlen(text), kLCommandLineSlotSize - 1);
    memcpy(block->slots[i], text, length);
  }
}

std::vector<std::string> LCommandLineArguments(const LCommandLineBlock& block) {
  std::vector<std::string> arguments;
  const int count = block.count < 0 ? 0 : (block.count > kLCommandLineSlots ? kLCommandLineSlots : block.count);
  for (int i = 0; i < count; ++i) arguments.emplace_back(block.slots[i], strnlen(block.slots[i], kLCommandLineSlotSize - 1));
  return arguments;
}

// ---- Commands ----

namespace {

bool IsTransactionImportWord(const char* word) {
  return strcmp(word, "--importtransaction") == 0 || strcmp(word, "--deleteimportfile") == 0;
}

void AppendAnswer(LLongString& reply, const LLongString& answer) {
  if (!reply.IsEmpty()) reply.AppendChar('\n');
  reply.Append(answer.View());
}

const char* (*g_commandBusiness)() = nullptr;

}  // namespace

void LSetCommandLineBusinessHook(const char* (*businessFolder)()) { g_commandBusiness = businessFolder; }

bool LIsAnsweringCommand(const char* argument) {
  return argument && (LIsXmlImportOption(argument) || IsTransactionImportWord(argument) ||
                      strcmp(argument, "--xmlscript") == 0 ||
                      strcmp(argument, "-testapi") == 0 || strcmp(argument, "-version") == 0);
}

int RunCommandLine(int count, const char* const* arguments, LLongString& reply) {
  reply.Clear();
  if (count <= 0) {
    reply.AssignText("ERROR: unknown command ''");
    return 1;
  }
  // The words are read in order, each command taking its own arguments. The transaction file is
  // imported after the last word, so "--deleteimportfile" counts wherever it stands.
  int status = 0;
  bool importsTransactions = false;
  const char* transactionFile = nullptr;
  bool deleteTransactionFile = false;
  LLongString answer;
  for (int i = 0; i < count; ++i) {
    const char* word = arguments[i];
    if (LIsXmlImportOption(word)) {
      const char* path = i + 1 < count ? arguments[++i] : nullptr;
      const int result = LRunXmlImportCommand(word, path, answer);
      if (status == 0) status = result;
      AppendAnswer(reply, answer);
    } else if (strcmp(word, "--importtransaction") == 0) {
      importsTransactions = true;
      if (i + 1 < count) transactionFile = arguments[++i];
    } else if (strcmp(word, "--deleteimportfile") == 0) {
      deleteTransactionFile = true;
    } else if (strcmp(word, "--xmlscript") == 0 && i + 2 < count) {
      // With fewer than two paths after it the word does nothing and the next is read as a word.
      const char* request = arguments[++i];
      const char* answerPath = arguments[++i];
      LShortString result;
      const char* folder = g_commandBusiness ? g_commandBusiness() : nullptr;
      const bool ok = LRunXmlScript(folder ? folder : "", request, answerPath, result);
      if (status == 0 && !ok) status = 1;
      answer.AssignText(result.c_str());
      AppendAnswer(reply, answer);
    } else if (strcmp(word, "--xmlscript") == 0) {
      continue;
    } else {
      answer.Clear();
      answer.AppendFormat("ERROR: unknown command '%s'", word);
      AppendAnswer(reply, answer);
      if (status == 0) status = 1;
    }
  }
  if (importsTransactions) {
    const int result = LRunTransactionImportCommand(transactionFile, deleteTransactionFile, answer);
    if (status == 0) status = result;
    AppendAnswer(reply, answer);
  }
  return status;
}

int RunPipeApiCommand(int count, const char* const* arguments, LLongString& reply) {
  reply.Clear();
  if (count <= 0) {
    reply.AssignText("Command Not Specified.");
    return -2;
  }
  if (strcmp(arguments[0], "-testapi") == 0) {
    if (count < 2) {
      reply.AssignText("API Test Fail (No data).");
      return -1;
    }
    reply.AppendFormat("API Test OK [%s].", arguments[1]);
    if (reply.Length() > kLPipeReplyMax - 1) reply.Truncate(LUtf8CutLength(reply.c_str(), reply.Length(), kLPipeReplyMax - 1));
    return 0;
  }
  if (strcmp(arguments[0], "-version") == 0) {
    reply.AssignText("13.00");
    return 0;
  }
  return RunCommandLine(count, arguments, reply);
}

namespace {
void (*g_bringToFront)() = nullptr;
}  // namespace

void LSetForwardedCommandHook(void (*bringToFront)()) { g_bringToFront = bringToFront; }

int LHandleForwardedCommandLine(const std::vector<std::string>& arguments, LLongString& reply) {
  reply.Clear();
  if (g_bringToFront) g_bringToFront();
  // Scheduled launches are kept by the launch agents; they answer at once.
  if (arguments.size() <= 1) return 0;
  if (arguments.size() == 2 && arguments[1] == "-surveysched") return 0;
  std::vector<const char*> pointers;
  for (size_t i = 1; i < arguments.size(); ++i) pointers.push_back(arguments[i].c_str());
  return RunPipeApiCommand(static_cast<int>(pointers.size()), pointers.data(), reply);
}

// ---- The first instance ----

namespace {

constexpr char kTaken = 'A';

struct AnswerHeader {
  int32_t status;
  uint32_t length;
};

// The outcome of one forwarded command, shared by its connection thread and the main-thread task
// (either may be gone first).
struct ForwardedOutcome {
  LSignalObject done;
  int status = 1;
  LLongString reply;
};

class LMainWindowPipeListenerThread : public LDetachedThread {
 public:
  LMainWindowPipeListenerThread(LSingleInstanceListener* listener, int fd) : m_listener(listener), m_fd(fd) {}
  ~LMainWindowPipeListenerThread() override {
    StopAndWait();
    close(m_fd);
  }

  void Run() override {
    pthread_setname_np(pthread_self(), "LPipeConnection");
    auto block = std::make_unique<LCommandLineBlock>();
    const int64_t deadline = LNetDeadline(m_listener->Limits().blockTimeoutMs);
    if (LChannelReceive(this, m_fd, block.get(), sizeof *block, deadline) != 0) {
      if (!Idle()) LLogWarningFormat("Single instance: dropped a command line that did not arrive whole");
      return;
    }
    if (LSendAll(this, m_fd, &kTaken, 1, 1000) != 0) return;
    auto outcome = std::make_shared<ForwardedOutcome>();
    m_listener->MainQueue()->Post([outcome, arguments = LCommandLineArguments(*block)] {
      LLogFormat("Single instance: running a command line handed over by a second instance (%d arguments)",
                 static_cast<int>(arguments.size()));
      outcome->status = LHandleForwardedCommandLine(arguments, outcome->reply);
      outcome->done.Set();
    });
    if (WaitForDescriptor(outcome->done.ReadDescriptor(), -1) != 0) return;
    AnswerHeader answer = {outcome->status, static_cast<uint32_t>(outcome->reply.Length())};
    if (answer.length > kLPipeReplyMax) answer.length = kLPipeReplyMax;
    if (LSendAll(this, m_fd, &answer, sizeof answer, 5000) == 0 && answer.length > 0) {
      (void)LSendAll(this, m_fd, outcome->reply.c_str(), answer.length, 5000);
    }
  }

 private:
  LSingleInstanceListener* m_listener;
  int m_fd;
};

}  // namespace

LSingleInstanceListener::LSingleInstanceListener(LMainThreadQueue* mainQueue, const LSingleInstanceLimits& limits)
    : m_mainQueue(mainQueue), m_limits(limits) {}

LSingleInstanceListener::~LSingleInstanceListener() {
  StopListener();
  StopConnections();
}

void LSingleInstanceListener::OnAccepted(int* fd) {
  auto* thread = new LMainWindowPipeListenerThread(this, *fd);
  *fd = -1;
  m_connections.Push(thread);
  (void)thread->StartInList(&m_connections, 20);
}

void LSingleInstanceListener::StopConnections() {
  LSignalStopAll(&m_connections);
  LStopAndDeleteAll(&m_connections);
}

// ---- The second instance ----

namespace {

// One attempt on a connected socket: 0 answered, 1 the first instance did not take the block
// (try again), 2 it took the block but ended before answering.
int ForwardOnce(int fd, const LCommandLineBlock& block, const LSingleInstanceLimits& limits, int* status,
                LLongString& reply) {
  LBlockingWaitHandler wait;
  if (LSendAll(&wait, fd, &block, sizeof block, limits.blockTimeoutMs) != 0) return 1;
  char taken = 0;
  if (LChannelReceive(&wait, fd, &taken, 1, LNetDeadline(limits.blockTimeoutMs)) != 0 || taken != kTaken) return 1;
  AnswerHeader answer;
  if (LChannelReceive(&wait, fd, &answer, sizeof answer, -1) != 0 || answer.length > kLPipeReplyMax) return 2;
  std::string text(answer.length, '\0');
  if (answer.length > 0 && LChannelReceive(&wait, fd, text.data(), answer.length, LNetDeadline(5000)) != 0) return 2;
  *status = answer.status;
  reply.AssignText(text);
  return 0;
}

}  // namespace

bool ForwardToRunningInstance(int argc, const char* const* argv, LChannelLock* lock, int* status, LLongString& reply,
                              const LSingleInstanceLimits& limits) {
  // Paths that the first instance opens are made absolute against this process's folder.
  std::vector<std::string> arguments(argv, argv + argc);
  char cwd[4096];
  for (size_t i = 2; i < arguments.size(); ++i) {
    const bool takesPath = LIsXmlImportOption(arguments[i - 1].c_str()) ||
                           arguments[i - 1] == "--importtransaction" || arguments[i - 1] == "--xmlscript" ||
                           (i >= 3 && arguments[i - 2] == "--xmlscript");
    if (takesPath && !arguments[i].empty() && arguments[i][0] != '/' &&
        getcwd(cwd, sizeof cwd)) {
      arguments[i] = std::string(cwd) + "/" + arguments[i];
    }
  }
  std::vector<const char*> pointers;
  for (const auto& a : arguments) pointers.push_back(a.c_str());
  auto block = std::make_unique<LCommandLineBlock>();
  LBuildCommandLineBlock(block.get(), static_cast<int>(pointers.size()), pointers.data());

  // Without a usable socket path there is no channel: this process runs on its own.
  LShortString path;
  if (!BuildPipePath(path, kLDesktopChannel)) return false;
  const int64_t deadline = LNetDeadline(limits.forwardTimeoutMs);
  LBlockingWaitHandler wait;
  while (LMonotonicMs() < deadline) {
    if (lock->TryAcquire(kLDesktopChannel)) return false;
    int fd = -1;
    if (ConnectPipe(&fd, kLDesktopChannel)) {
      const int rc = ForwardOnce(fd, *block, limits, status, reply);
      close(fd);
      if (rc == 0) return true;
      if (rc == 2) {
        *status = 1;
        reply.AssignText("ERROR: the running instance ended before it answered");
        return true;
      }
    }
    // The first instance is starting or ending: try again in a moment.
    (void)wait.Sleep(2);
  }
  *status = 1;
  reply.AssignText("ERROR: the running instance does not answer");
  return true;
}
