#pragma once
// Access from the internet: the public address and the port test through the public-address test
// service, the routing test and wizard that put the router's port mapping and their findings into
// the Routing settings, the refresh that the service runs, and the public-port thread that renews
// the mapping's lease and removes the mapping when public access ends.
//
// Only the secure (TLS) listener is ever mapped or advertised: it answers on WebServer/PublicPort,
// which is both the router's external port and the internal port of the mapping. Public access
// needs a usable certificate chain and key; without them it is refused with what to configure.
//
// The test service is the setting Routing/TestService (a http or https URL, empty by default).
// Without it, or when it cannot be reached or answers nothing readable, an address is "not
// available" and a port "not tested"; neither ever counts as success.
//
// Results of the operations: 0 done, 1 cancelled (the wait handler's Idle), 2 failed. They run on
// the caller's thread behind its wait handler; the settings are read at each use.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/text/string.h"
#include "foundation/threads/thread.h"
#include "net/upnp_gateway.h"

class LWaitHandler;

// Limits of the exchanges; tests shrink them.
struct LPublicAccessOptions {
  LUpnpOptions upnp;
  int testServiceTimeoutMs = 16024;
  uint32_t leaseSeconds = 86400;
  // The public-port thread renews the mapping after this long (half the lease).
  int64_t renewMs = 12LL * 3600 * 1000;
};

// The options the service uses (defaults until set); any thread may read them.
LPublicAccessOptions LGetPublicAccessOptions();

// What a port test found.
enum class LPortTestResult { kReachable, kNotReachable, kNotTested, kCancelled };

// The caller's public IPv4 address as the test service sees it. 0 with the dotted address; 2
// ("not available") without a test service, when it cannot be reached, or when its answer holds
// no public IPv4 address on an "IP" line.
int LDetectPublicAddress(LWaitHandler* wait, LShortString* address, const LPublicAccessOptions& options);
// Asks the test service to connect back to port. Reachable and not reachable give the address
// the service reports (when it reports one).
LPortTestResult LTestPublicPort(LWaitHandler* wait, uint16_t port, LShortString* address,
                                const LPublicAccessOptions& options);

// Empty when public access can be switched on; otherwise what to configure: a certificate chain
// and key that load, and a public port apart from the plain port.
bool LCheckPublicAccessReady(LShortString* message);
// Stores WebServer/PublicEnabled. Switching on is refused (false, with the message) unless
// LCheckPublicAccessReady agrees; a running service is told to restart its web server.
bool SetWebServerPublicEnabled(bool on, LShortString* message);

// The routing test: finds out how the secure listener on securePort can be reached from the
// internet under *publicPort, maps the port on a UPnP router when the computer is behind one,
// tests the port and writes the outcome to the Routing settings. *mapped (may be null) gets the
// router that holds the mapping (address 0 when none does). 0 when the port was reachable.
int LRunRoutingTest(LWaitHandler* wait, uint16_t securePort, uint16_t* publicPort, const LPublicAccessOptions& options,
                    LUpnpGateway* mapped);
// With web access on: the routing test on WebServer/PublicPort, then WebServer/AutoRouting "1" and
// the public port stored; 0 whatever the test found, 1 when cancelled, 2 when public access is not
// ready (the reason is stored as the routing error). With web access off: nothing, 0.
int LRunRoutingWizard(LWaitHandler* wait, const LPublicAccessOptions& options, LUpnpGateway* mapped);
// The work of the desktop's "Run Routing Wizard" progress task: false, with "Routing Wizard did not
// complete. Please re-run to verify connectivity." stored, when the wizard did not finish.
bool RunRoutingWizardTask(LWaitHandler* wait);

// The service's refresh: renews the UPnP mapping when the routing test made one, or checks that
// the computer's own public address has not changed; findings go to the Routing settings.
int LRefreshRouterMapping(LWaitHandler* wait, uint16_t securePort, uint16_t publicPort,
                          const LPublicAccessOptions& options, LUpnpGateway* mapped);

// The service's public-port thread: sets the public port up (refresh or wizard), tells the
// desktop applications (notification 0x100000C), renews a mapping every renewMs, and removes it
// from the router when stopped.
class LPublicPortThread : public LThread {
 public:
  explicit LPublicPortThread(const LPublicAccessOptions& options) : m_options(options) {}
  ~LPublicPortThread() override;
  void Run() override;
  // One set-up pass: false when it was cancelled.
  bool SetUpPublicPort();
  // The router holding the mapping now (address 0 when none).
  LUpnpGateway Mapped();
  int Passes() const { return m_passes.load(); }

 private:
  void RemoveMapping();

  LPublicAccessOptions m_options;
  std::mutex m_mutex;
  LUpnpGateway m_mapped;  // guarded by m_mutex
  uint16_t m_mappedPort = 0;
  std::atomic<int> m_passes{0};
};

// The service's thread, started with the secure listener and stopped before it.
void LStartPublicPortThread();
void LStopPublicPortThread();
