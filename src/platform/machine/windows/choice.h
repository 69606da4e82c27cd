// Whether the simulated machine was chosen on Windows, for the calls that go either to the system or to the
// simulated machine (the hosted-network and sharing calls), and which of the system's two ways of hosting a
// network the hosted-network calls reach. The choice itself is windows_machine.h's.
#pragma once

namespace pondwick::wlansvc {
class Backend;
}

namespace pondwick::machine {

// True when PONDWICK_ENVIRONMENT is "sim"; any other value, or none, is this computer.
bool SimulatedMachineChosen();

// On this computer: the backend over the system's Mobile Hotspot when that was chosen in place of the
// hosted network, else null (the hosted-network calls go to wlanapi.dll, or to the simulated machine).
// The first call on this computer may block while it asks the system what it has.
wlansvc::Backend* MobileHotspotBackend();

// The Mobile Hotspot's backend the hosted-network calls reach now: a test's, when the backend a test
// installed is one, else MobileHotspotBackend's.
wlansvc::Backend* ActiveMobileHotspotBackend();

} // namespace pondwick::machine
