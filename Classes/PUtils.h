#pragma once

#include <string>
#include <vector>

#include "PUtilsReports.h"

class ZTSprite;
namespace engine {
class Node;
}

// The look the player picked; stored under "gameTheme" as its number.
enum class GameTheme { Day = 0, Night = 1 };

// The game's records and counters in the settings store; every write is flushed at once, so a
// record survives the app being killed right after. Main thread only.
//
// "Now" is ZTUtils::millisecond() in whole seconds (the tracking clock), so tests can set it.
class PUtils : public PUtilsReports {
public:
    PUtils() = delete;

    // ---- Settings-store keys (every key the game keeps in the store) ---------------------------

    static constexpr const char* kKeyMaxScore = "maxScore";
    static constexpr const char* kKeyGameTheme = "gameTheme";
    static constexpr const char* kKeyBeginGameTheme = "beginggametheme";
    static constexpr const char* kKeyThemeChangeTime = "themechangetime";
    static constexpr const char* kKeyTotalGame = "totalGame";
    static constexpr const char* kKeyStartGameTime = "startGameTime";
    static constexpr const char* kKeyCostInGameTime = "costInGameTime";
    static constexpr const char* kKeyCleanRowAndColNum = "CleanRowAndColNum";
    static constexpr const char* kKeyDoubleCleanNum = "doubleCleanNum";
    static constexpr const char* kKeyCostTiledNum = "costTiledNum";
    static constexpr const char* kKeyCompGame = "CompGame";
    static constexpr const char* kKeyNoviceComplete = "noviceComplete%i";  // stage 1, 2, 3
    static constexpr const char* kKeyIntoGameLocalTime = "intoGameLocalTime";
    static constexpr const char* kKeyInstallDay = "installdayFun";
    static constexpr const char* kKeyStatisFaceBook = "isStatisFaceBook%i";  // 2, 4, 8
    static constexpr const char* kKeyDayStatis = "fbDayStatis%i";            // 5, 10
    static constexpr const char* kKeyScoreNum = "fbscorenum%i";              // 1000 ... 50000
    static constexpr const char* kKeyFirstRateShow = "first_rate_show";
    // Written by the framework (ZTUtils) and the language setting; listed here so every key is
    // in one place.
    static constexpr const char* kKeyFirstRunAfterInstall2 = "isFirstRunAfterInstall2";
    static constexpr const char* kKeyFirstRunAfterInstall = "isFirstRunAfterInstall";
    static constexpr const char* kKeyBGMusicMute = "isBGMusicMute";
    static constexpr const char* kKeyEffectMute = "isEffectMute";
    static constexpr const char* kKeyLanguageType = "LanguageType";

    // The saved unfinished game, in the writable folder.
    static constexpr const char* kSavedGameFile = "map_data.plist";

    // ---- Best score ---------------------------------------------------------------------------

    static int getGameMaxScore();
    // Writes only a score strictly greater than the stored best; true when it wrote (a new
    // record).
    static bool saveGameMaxScore(int score);
    // 1 (hard) when `score` has reached the stored best, else 0 (normal).
    static int getGameDifficutlyFromScore(int score);

    // ---- Theme --------------------------------------------------------------------------------

    // "gameTheme", night (1) when nothing is stored.
    static int getGameTheme();
    static void setGameTheme(GameTheme theme);
    // The food particle folder of the current theme followed by `name`.
    static std::string getParticleFilePathFromName(const char* name);
    // The food particle folder of a theme value (any value but 0 is night).
    static std::string getParticleFolder(int theme);
    // Block texture of colour 1..6 (0 is a cell's plain shadow), day path: "game/icon_day/s04.png".
    static std::string getFileNameFromPuzzleColor(int color);
    // The atlas of the pictures the play scene draws every frame in a look (any value but 0 is
    // night): "game/icon_day/atlas_play.plist".
    static std::string getThemeAtlasFile(int theme);
    // Reads the current look's atlas, so its pictures batch, and lets go of the other look's.
    // Without a readable atlas (one log line) every picture loads from its own file.
    static void loadThemeAtlas();
    // A sprite with a picture file lets go of its texture, keeping its box (layouts are placed
    // by the boxes of hidden pictures too), or takes it up again, from an atlas when one holds
    // the picture. Sprites without a file are left alone.
    static void releasePicture(ZTSprite* sprite);
    static void restorePicture(ZTSprite* sprite);
    // Drops the pictures of either look that nothing shows now from the texture cache: the
    // other look's, and any of this look's that a layout swapped for another.
    static void releaseUnusedThemePictures();
    // Decodes, on the texture cache's worker, what a switch to `theme` reads: that look's atlas,
    // the pictures of that look that sprites under `root` show without holding them now, and
    // `alsoFiles`. The theme panel asks while it is in view, so picking the other look finds them
    // decoded. Nothing for the look in use.
    static void preloadThemePictures(engine::Node* root, int theme,
                                     const std::vector<std::string>& alsoFiles = {});
    // No switch came: what the preload decoded goes, now or when its decode ends.
    static void cancelThemePreload();

    // "beginggametheme": current "gameTheme" + 1 / read, default 1.
    static void setBeginGameTheme();
    static int getBeginGameTheme();
    // "themechangetime": read (default 0) / +1 / 0.
    static int getThemeChangeTime();
    static void addThemeChangeTime();
    static void cleanThemeChangeTime();

    // ---- Games and per-game counters --------------------------------------------------------

    // Start of a game: counts it and resets every per-game counter (see the .cpp for the order).
    static void addGameTimeNumber();
    // "totalGame", default 0.
    static int getGameTimeNumber();

    // "CleanRowAndColNum": add the lines one drop cleared / read.
    static void saveOneGameCleanRowAndColoumNum(int lines);
    static int getOneGameCleanRowAndColoumNum();
    // "doubleCleanNum": drops that cleared two or more lines.
    static void saveHighTwoCleanNum(int n);
    static int getHighTwoCleanNum();
    // "costTiledNum": pieces dropped on the board.
    static void saveCostTiledNumber(int n);
    static int getCostTiledNumber();

    // "CompGame": set when the game-over animation starts; a completed game is not restored.
    static void setGameCompleted(bool completed);
    static bool isGameCompleted();

    // ---- Play time ----------------------------------------------------------------------------

    // Whole seconds since the epoch, clamped to 0 .. INT32_MAX.
    static int getNowSeconds();
    // "startGameTime" <- now (launch, return to foreground, start of a game) / read, now when
    // absent.
    static void saveGameStartTime();
    static int getGameStartTime();
    // "costInGameTime": add the foreground seconds of one stretch (a negative stretch, from a
    // clock set back, adds nothing) / read, default 0.
    static void saveCostInGameTime(int seconds);
    static int getSavedCostInGameTime();
    // Foreground seconds of the current game: now + "costInGameTime" - "startGameTime".
    static int getCurrentGamePlayTime();

    // ---- Tutorial and saved game --------------------------------------------------------------

    // True while a saved game exists, else the stage's "noviceComplete%i" flag.
    static bool isNoviceCompleted(int stage);
    static void setNoviceCompleted(int stage);
    static std::string getSavedPListPath();
    static bool isSavedPListData();
    static void deleteSavePList();

    // ---- Dates --------------------------------------------------------------------------------

    // "intoGameLocalTime" <- today as "%Y%m%d".
    static void saveLocalTime();
    static std::string getLocalTime();
    // "installdayFun" <- today (install run only) / read, today when absent.
    static void saveInstallDay();
    static std::string getInstallDay();

    // ---- Rate prompt --------------------------------------------------------------------------

    // "first_rate_show" (0/1).
    static bool isFirstRateShown();
    static void setFirstRateShown();

    // ---- Flags with a number in their key ("isStatisFaceBook%i", "fbDayStatis%i",
    //      "fbscorenum%i", "noviceComplete%i"): the reports read and set them through these.

    static std::string formatKey(const char* pattern, int n);
    static bool getFlag(const char* pattern, int n);
    static void setFlag(const char* pattern, int n, bool value);

    // ---- Tuning constants ---------------------------------------------------------------------

    // atoi of the `Value` of the font-table row `key`; 0 without a row.
    static int getFontsTemplateInitValue(const char* key);
};
