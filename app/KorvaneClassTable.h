#pragma once
// The serialisable classes of the program: their names (as archives store them) and bases, in the order in which
// they register. Every one of them registers with schema 1.

#include <cstdint>
#include <vector>

struct KorvaneClassRecord
{
    const char* name;
    const char* base;
};

// The schema number of every serialisable class.
inline constexpr uint16_t kKorvaneClassSchema = 1;

// The 89 classes in registration order.
const std::vector<KorvaneClassRecord>& KorvaneClassTable();
