#pragma once

#include "processor/KitProcessor.h"

namespace thudfuzz
{

// The one processor a fuzz process works on, created on first use after the framework is up.
// HOME points at a fresh temporary folder before anything resolves a user folder.
thud::KitProcessor& processor();

juce::MemoryBlock stateOf (thud::KitProcessor& p);

// Aborts (a finding) unless every parameter holds a finite value inside its range, the live tree
// holds no NOTES child and the state block reads back.
void checkInvariants (thud::KitProcessor& p);

} // namespace thudfuzz
