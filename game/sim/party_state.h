#pragma once
// The states of a customer party, which also name the customers' poses and the customer
// types' timing entries, and the request bubbles a party member can show.
#include <cstdint>

enum EPartyState : std::int32_t {
  eWaiting = 0,   // in the waiting line or on the bench
  eDeciding = 1,  // reading the menu
  eReady = 2,     // wants to order
  eOrdered = 3,   // waits for its food
  eEating = 4,
  eOrderDessert = 5,  // wants dessert
  eEatingDessert = 6,
  eCheck = 7,  // wants the check
  ePaying = 8,
  eLeaving = 9,    // walks out content
  eDitching = 10,  // walks out angry
  ePartyStateCount = 11,
};

enum ERequestKind : std::int32_t {
  eNoRequest = 0,
  eDessertRequest = 1,
  eSpillRequest = 2,
  eSnackRequest = 3,
  eSnack2Request = 4,
  ePhotoRequest = 5,
  eRequestKindCount = 6,
};
