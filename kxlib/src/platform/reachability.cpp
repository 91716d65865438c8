/*
 * Lists the system's network addresses with their interface flags and decides from such a list
 * whether one is usable; the decision makes no system call, so it can be tested with made-up
 * lists.
 */
#include "platform/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>

namespace FW51 {

std::vector<TReachability::TInterface> TReachability::ListInterfaces() {
  std::vector<TInterface> list;
  ifaddrs* addresses = nullptr;
  if (getifaddrs(&addresses) != 0) return list;
  for (const ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
    TInterface item;
    item.name = entry->ifa_name ? entry->ifa_name : "";
    item.up = (entry->ifa_flags & IFF_UP) != 0;
    item.running = (entry->ifa_flags & IFF_RUNNING) != 0;
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    // An entry may come without an address, so the pointer is tested before its family is read.
    const int family = entry->ifa_addr ? entry->ifa_addr->sa_family : AF_UNSPEC;
    item.hasInternetAddress = family == AF_INET || family == AF_INET6;
    list.push_back(std::move(item));
  }
  freeifaddrs(addresses);
  return list;
}

bool TReachability::IsReachable(const std::vector<TInterface>& interfaces) {
  // An empty list, also the result of a failed listing, counts as unreachable.
  return std::any_of(interfaces.begin(), interfaces.end(), [](const TInterface& item) {
    return item.up && item.running && !item.loopback && item.hasInternetAddress;
  });
}

}  // namespace FW51
