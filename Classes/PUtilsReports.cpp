/*
 * Compares the stored records with fixed thresholds and logs an event when one is due. Milestones
 * and retention follow one pattern: a numbered flag read through PUtils blocks a repeat, and
 * sending the event goes with setting that flag. Retention parses two dates into day numbers and
 * subtracts them. reportLevelEnd must run before PUtils::addGameTimeNumber starts the next game,
 * since that resets the per-game counters it reads.
 */
#include "PUtilsReports.h"

#include <cctype>
#include <cstdio>

#include "FBEventHelper.h"
#include "PUtils.h"
#include "engine/base/Log.h"
#include "engine/data/UserDefault.h"
#include "sorvane/SorvaneHelper.h"
#include "zt/ZTUtils.h"

namespace {

// The flag is the number put into the key, not the day count: day 3 is remembered under
// "isStatisFaceBook4".
struct Retention {
    long days;
    int flag;
    const char* event;
};

constexpr Retention kRetention[] = {
    {1, 2, "Day 1 Retained"},
    {3, 4, "Day 3 Retained"},
    {7, 8, "Day 7 Retained"},
};

struct GamesPlayed {
    int games;
    const char* event;
};

constexpr GamesPlayed kGamesPlayed[] = {{5, "Played 5 Games"}, {10, "Played 10 Games"}};

// Days since 1970-01-01 of a proleptic Gregorian date.
long daysFromCivil(long year, unsigned month, unsigned day) {
    // Years are counted from March, so a leap day falls at the end of its year, and January and
    // February belong to the year before. 1970-01-01 becomes year 1969, era 4, year of era 369,
    // day of year 306, which ends as 584388 + 135080 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // March becomes month 0 and February month 11; the -3 wraps in unsigned arithmetic and still
    // gives the right sum. April is month 1, so (153 + 2) / 5 = 31 days precede it.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long>(dayOfEra) - 719468;
}

bool isLeap(long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool parseDate(const std::string& text, long& daysSinceEpoch) {
    if (text.size() != 8) {
        return false;
    }
    // With digits alone left, the conversions below cannot throw, and signs or spaces, which stol
    // would accept, are refused.
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    const long year = std::stol(text.substr(0, 4));
    const unsigned month = static_cast<unsigned>(std::stoul(text.substr(4, 2)));
    const unsigned day = static_cast<unsigned>(std::stoul(text.substr(6, 2)));
    static const unsigned kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    const unsigned monthDays = kMonthDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
    if (day > monthDays) {
        return false;
    }
    daysSinceEpoch = daysFromCivil(year, month, day);
    return true;
}

}  // namespace

const std::vector<int>& PUtilsReports::getScoreMilestones() {
    static const std::vector<int> milestones = {1000, 5000, 10000, 20000, 30000, 50000};
    return milestones;
}

// ---- Retention --------------------------------------------------------------------------------

void PUtilsReports::StatisticsFaceBookDayInfor() {
    StatisticsFaceBookDayInfor(ZTUtils::getSystemYMD());
}

void PUtilsReports::StatisticsFaceBookDayInfor(const std::string& today) {
    // Without a stored install day today stands in, giving 0 days and so no event.
    const std::string installDay =
        engine::UserDefault::getInstance()->getStringForKey(PUtils::kKeyInstallDay, today);
    long days = 0;
    if (!daysBetween(installDay, today, days)) {
        ENGINE_LOGD("ZTUtils", "%s: install day \"%s\" or today \"%s\" is not a date",
                    "StatisticsFaceBookDayInfor", installDay.c_str(), today.c_str());
        return;
    }
    for (const Retention& retention : kRetention) {
        // The match is exact: a day on which this does not run is not made up later, and a
        // negative count matches nothing.
        if (days == retention.days && !isFaceBookHavedStatistics(retention.flag)) {
            saveFaceBookHavedStatistics(retention.event, retention.flag);
        }
    }
}

// Leaves days untouched on failure; the result is negative when to lies before from. From 20240228
// to 20240301 is 2.
bool PUtilsReports::daysBetween(const std::string& from, const std::string& to, long& days) {
    long start = 0;
    long end = 0;
    if (!parseDate(from, start) || !parseDate(to, end)) {
        return false;
    }
    days = end - start;
    return true;
}

bool PUtilsReports::isFaceBookHavedStatistics(int n) {
    return PUtils::getFlag(PUtils::kKeyStatisFaceBook, n);
}

void PUtilsReports::saveFaceBookHavedStatistics(const char* event, int n) {
    FBEventHelper::logCustomEvent(event != nullptr ? event : "");
    PUtils::setFlag(PUtils::kKeyStatisFaceBook, n, true);
}

bool PUtilsReports::isDayStatisticsHaved(int n) {
    return PUtils::getFlag(PUtils::kKeyDayStatis, n);
}

void PUtilsReports::setDayStatisticsHaved(int n) {
    PUtils::setFlag(PUtils::kKeyDayStatis, n, true);
}

// ---- Milestones -------------------------------------------------------------------------------

void PUtilsReports::saveGameScoreNumberFB(int threshold) {
    // Compares the stored best, so a new record counts only after PUtils::saveGameMaxScore has
    // written it.
    if (PUtils::getFlag(PUtils::kKeyScoreNum, threshold) || PUtils::getGameMaxScore() < threshold) {
        return;
    }
    char event[64];
    std::snprintf(event, sizeof event, "Scored %i points", threshold);
    FBEventHelper::logCustomEvent(event);
    PUtils::setFlag(PUtils::kKeyScoreNum, threshold, true);
}

void PUtilsReports::saveGameScoreNumbersFB() {
    for (int threshold : getScoreMilestones()) {
        saveGameScoreNumberFB(threshold);
    }
}

void PUtilsReports::statisFaceBookGameInformation() {
    const int games = PUtils::getGameTimeNumber();
    for (const GamesPlayed& milestone : kGamesPlayed) {
        if (games == milestone.games && !isDayStatisticsHaved(milestone.games)) {
            setDayStatisticsHaved(milestone.games);
            FBEventHelper::logCustomEvent(milestone.event);
            return;
        }
    }
}

// ---- End and start of a game ------------------------------------------------------------------

std::vector<std::string> PUtilsReports::getLevelEndFields(int score) {
    // Both themes are numbered from 1, as the begin theme is stored as gameTheme + 1. A game begun
    // at night and switched once to day gives "2;1;1".
    char theme[48];
    std::snprintf(theme, sizeof theme, "%i;%i;%i", PUtils::getBeginGameTheme(),
                  PUtils::getGameTheme() + 1, PUtils::getThemeChangeTime());
    return {
        std::to_string(PUtils::getGameMaxScore()),
        std::to_string(score),
        std::to_string(PUtils::getCurrentGamePlayTime()),
        std::to_string(PUtils::getOneGameCleanRowAndColoumNum()),
        std::to_string(PUtils::getHighTwoCleanNum()),
        std::to_string(PUtils::getCostTiledNumber()),
        theme,
    };
}

void PUtilsReports::reportLevelEnd(int score) {
    SorvaneHelper::trackSingleEvent("levelEnd", getLevelEndFields(score));
    // The game just ended is already in this count, because addGameTimeNumber counts a game at its
    // start.
    FBEventHelper::logCustomEvent("Played game", "number", PUtils::getGameTimeNumber());
    statisFaceBookGameInformation();
}

void PUtilsReports::reportLevelStart() {
    SorvaneHelper::trackSingleEvent("levelStart");
}
