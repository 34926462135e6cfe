#pragma once

#include "PUtilsReports.h"

// The game's records and counters in the settings store; every write is flushed at once.
class PUtils : public PUtilsReports {
public:
    PUtils() = delete;
};
