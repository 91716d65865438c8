#pragma once
// Whether the network can be reached: a desktop counts as online while an interface other than
// loopback is up, running and has an address.
#include <string>
#include <vector>

namespace FW51 {

class TReachability {
 public:
  // One network interface as the system lists it (one entry per address).
  struct TInterface {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    // An IPv4 or IPv6 address (not a link-level one).
    bool hasInternetAddress = false;
  };

  // The system's interfaces now; empty when they cannot be listed.
  static std::vector<TInterface> ListInterfaces();
  // True when one of the interfaces is up, running, not loopback and has an address.
  static bool IsReachable(const std::vector<TInterface>& interfaces);
  static bool IsNetworkReachable() { return IsReachable(ListInterfaces()); }
};

}  // namespace FW51
