#pragma once

#include <string>
#include <vector>

// The play reports derived from the records: milestone, retention and end-of-game events.
// Reached as PUtils::... (PUtils derives from this). Main thread only; every flag written is
// flushed at once, and each milestone and retention event goes out once per installation.
class PUtilsReports {
public:
    PUtilsReports() = delete;

    // The score thresholds the play scene checks after every score increase, in order.
    static const std::vector<int>& getScoreMilestones();

    // ---- Retention ----------------------------------------------------------------------------

    // "Day 1 Retained", "Day 3 Retained" or "Day 7 Retained" when today is that many calendar
    // days after the install day (run at launch and on every return to the foreground).
    static void StatisticsFaceBookDayInfor();
    // The same with today's date given as "%Y%m%d".
    static void StatisticsFaceBookDayInfor(const std::string& today);
    // Whole calendar days from one "%Y%m%d" date to another; false when either is not a date.
    static bool daysBetween(const std::string& from, const std::string& to, long& days);

    // "isStatisFaceBook%i": read / log `event` and set the flag.
    static bool isFaceBookHavedStatistics(int n);
    static void saveFaceBookHavedStatistics(const char* event, int n);
    // "fbDayStatis%i": read / set.
    static bool isDayStatisticsHaved(int n);
    static void setDayStatisticsHaved(int n);

    // ---- Milestones ---------------------------------------------------------------------------

    // "Scored %i points" once, when the best score has reached `threshold`.
    static void saveGameScoreNumberFB(int threshold);
    // Every threshold of getScoreMilestones, in order.
    static void saveGameScoreNumbersFB();
    // "Played 5 Games" / "Played 10 Games" when "totalGame" is exactly 5 / 10, once each.
    static void statisFaceBookGameInformation();

    // ---- End and start of a game --------------------------------------------------------------

    // The "levelEnd" fields: best score, this game's score, play time, lines cleared, double
    // clears, pieces dropped and the theme summary "begin;now;changes".
    static std::vector<std::string> getLevelEndFields(int score);
    // The "levelEnd" tracking event, then "Played game" with the games played and the
    // games-played milestones (game over, or a running game abandoned by a restart).
    static void reportLevelEnd(int score);
    // The "levelStart" tracking event (no fields); the caller has just run addGameTimeNumber.
    static void reportLevelStart();
};
