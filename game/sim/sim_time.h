#pragma once
// Time on the floor moves in steps of 0.02 s as a float, which is a little less than 0.02:
// fifty steps add up to 0.9999996, not 1. A timer that ends when it reaches its limit takes
// this much slack, so a second still lasts fifty steps.
inline constexpr float kStepTimeSlack = 1e-4f;

// The elapsed time has reached the limit, allowing for the steps' rounding.
inline bool HasReached(float elapsed, float limit) { return elapsed >= limit - kStepTimeSlack; }

// The elapsed time has gone past the limit, allowing for the steps' rounding: a limit of one
// second is passed in the fifty-first step.
inline bool HasPassed(float elapsed, float limit) { return elapsed > limit + kStepTimeSlack; }
