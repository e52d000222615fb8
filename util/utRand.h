#pragma once
// The program's pseudo-random numbers: the 15-bit linear congruential generator of the C library the original
// program was built with (0 to 32767, the same sequence for the same seed), so that ranges like r / 32767 and
// tests like r < 0x4000 keep their meaning on every system. One process-wide sequence, user-interface thread only.

constexpr int kUtRandMax = 0x7FFF;

// The next number, 0 to 32767.
int utRand();
// Starts the sequence again from `seed` (the sequence starts from seed 1).
void utSRand(unsigned seed);
