#pragma once

#include <string>
#include <vector>

// What the command line asks of the desktop program.
struct DesktopOptions {
    bool headless = false;
    float seconds = 0;  // 0: until the window closes (headless: one frame)
    // Frame size in pixels; 0 picks the phone shape (1080 x 1920, shrunk to fit a window).
    int width = 0;
    int height = 0;
    std::string screenshot;
    // "" runs the game; "engine" (the engine's demo scene) or "board" (the play scene without the
    // splash).
    std::string demo;
    std::string layout;   // one of desktopLayoutNames(), shown instead of the game
    std::string dataDir;  // records and saved game ("" = $CRUMBVALE_DATA_DIR or the default)
    std::string theme;    // "day" or "night" for this run ("" = the stored setting)
    // The bot player: this many whole games (--autoplay), its seed, a record to write or replay.
    int autoplay = 0;
    bool seeded = false;
    long seed = 0;
    std::string record;
    std::string replay;
    bool window = false;    // the bot in a window, at the speed of a person
    bool verbose = false;   // one line a drop
    bool realtime = false;  // headless bot frames at a person's speed
    int drops = 0;          // the bot stops after this many drops in all (0: after its games)
    std::string frameLog;   // the bot writes every frame's times, phase by phase, here (CSV)
    // Start, wait for the play scene to stand, print what it holds (restored or new) and quit.
    bool probe = false;
    // A picture of every screen, reached by play, into this folder ("" = none).
    std::string gallery;
    bool help = false;
    bool version = false;
};

// The screens --size knows by name.
struct NamedScreen {
    const char* name;
    int width;
    int height;
};
const std::vector<NamedScreen>& desktopNamedScreens();

constexpr const char* kDesktopVersion = "1.0";
constexpr int DEFAULT_FRAME_WIDTH = 1080;
constexpr int DEFAULT_FRAME_HEIGHT = 1920;

// False, with the reason in `error`, for an unknown option or a bad value.
bool parseDesktopOptions(int argc, const char* const* argv, DesktopOptions* options,
                         std::string* error);
const char* desktopUsage();
// The six layouts --layout can show: "p001_day", "p001_night", "pause_day", ...
const std::vector<std::string>& desktopLayoutNames();
