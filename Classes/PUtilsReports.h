#pragma once

// The play reports derived from the records: milestone, retention and end-of-game events.
// Reached as PUtils::... (PUtils derives from this).
class PUtilsReports {
public:
    PUtilsReports() = delete;
};
