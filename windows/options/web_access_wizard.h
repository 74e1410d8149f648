#pragma once
// The "Set Up Web Access" wizard: a welcome page that asks whether to allow remote access, the
// first web account (name, address, password twice, enabled, privilege, the businesses it may
// open), and the choice of local or public access. Nothing is stored before Finish: then the
// account is saved through the one web account save, and web access (public access only over TLS,
// with a certificate and key that load) is switched on through the Web Access page's settings.
//
// Main thread only.

class LProfile;
class LCocoaView;

// Control IDs of the pages.
enum : int {
  kWaWelcomeLocal = 43605, kWaWelcomeNone = 43606,
  kWaName = 44601, kWaEmail = 44603, kWaPassword = 44605, kWaPasswordAgain = 44607, kWaEnabled = 44609,
  kWaAdministrator = 44611, kWaUser = 44612, kWaViewer = 44613, kWaBusinesses = 44615,
  kWaLocalAccess = 45607, kWaPublicAccess = 45608, kWaStatus = 45613,
};

// Runs the wizard titled "Set Up Web Access" over the owner; true when it ended with Finish and
// everything was stored.
bool RunWebAccessWizard(LProfile& profile, LCocoaView* ownerView);
