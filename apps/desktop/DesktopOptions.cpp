/*
 * Turns the command line into a DesktopOptions, reading the arguments from left to right and
 * stopping at the first bad one with false and a message. An option with a value takes the next
 * argument and checks it before storing it. Screen and layout names come from two fixed lists that
 * parseSize and parseLayout search. Nothing is run here, and options are not checked against each
 * other.
 */
#include "DesktopOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Takes what strtod reads, so "1.5" and "1e2" (100 seconds) both work, up to one day, 86400
// seconds. The output is written only on success.
bool parseSeconds(const char* text, float* out) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // The end pointer must have moved and must stand at the end of the text, which turns away
    // "abc" and "5s". Writing !(v >= 0) instead of v < 0 also refuses NaN, for which every
    // comparison is false.
    if (end == text || *end != '\0' || !(v >= 0) || v > 24 * 3600) {
        return false;
    }
    *out = float(v);
    return true;
}

// Tries the named screens first, then WIDTHxHEIGHT. Both outputs stay untouched unless the whole
// text is accepted.
bool parseSize(const char* text, int* w, int* h) {
    for (const NamedScreen& screen : desktopNamedScreens()) {
        if (std::strcmp(text, screen.name) == 0) {
            *w = screen.width;
            *h = screen.height;
            return true;
        }
    }
    int width = 0, height = 0;
    char x = 0, extra = 0;
    // The fourth conversion is there only to catch trailing text: "800x600" gives 3, "800x600p"
    // gives 4 and "800x" gives 2, so only the first passes.
    if (std::sscanf(text, "%d%c%d%c", &width, &x, &height, &extra) != 3 || (x != 'x' && x != 'X')) {
        return false;
    }
    // Bounded so a typo cannot ask for a gigabyte of framebuffer.
    if (width < 16 || height < 16 || width > 8192 || height > 8192) {
        return false;
    }
    *w = width;
    *h = height;
    return true;
}

// "p001_day", "p001_day.json" or "game/json/p001_day.json" name the same layout.
bool parseLayout(const std::string& text, std::string* name) {
    // Strips the optional folder and then the optional extension, and what is left must equal a
    // known name. Another folder in front stays in the text and makes the match fail.
    std::string base = text;
    const std::string folder = "game/json/";
    // rfind with position 0 can match only at the very start, so this is a prefix test that
    // doesn't search the rest of the string.
    if (base.rfind(folder, 0) == 0) {
        base = base.substr(folder.size());
    }
    const std::string extension = ".json";
    // The length test comes first because the subtraction is unsigned and would wrap on a text
    // shorter than the extension. Being strict, it also leaves a bare ".json" whole, which then
    // matches no layout.
    if (base.size() > extension.size() &&
        base.compare(base.size() - extension.size(), extension.size(), extension) == 0) {
        base.resize(base.size() - extension.size());
    }
    for (const std::string& known : desktopLayoutNames()) {
        if (base == known) {
            *name = known;
            return true;
        }
    }
    return false;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. A new entry is accepted by parseSize at once, but the usage text and the --size
// message spell the names out and need the same change.
const std::vector<NamedScreen>& desktopNamedScreens() {
    static const std::vector<NamedScreen> screens = {
        {"phone", 1080, 1920}, {"tall", 1080, 2340}, {"tablet", 1536, 2048}};
    return screens;
}

// parseLayout accepts exactly these names. The usage text lists them again and the --layout
// message gives their number, so all three change together.
const std::vector<std::string>& desktopLayoutNames() {
    static const std::vector<std::string> names = {"p001_day",    "p001_night", "pause_day",
                                                   "pause_night", "over_day",   "over_night"};
    return names;
}

// Returns a string literal, so the pointer stays valid for the whole run and nobody frees it.
const char* desktopUsage() {
    return "usage: crumbvale [options]\n"
           "With no options: the game (a splash, then the play scene) in a window, or headless\n"
           "when there is no display.\n"
           "  --headless         draw offscreen, with no window (also used when there is no "
           "display)\n"
           "  --seconds N        run N seconds of game time, then quit (headless default: one "
           "frame)\n"
           "  --size SIZE        screen in pixels: phone (1080x1920, the default), tall "
           "(1080x2340),\n"
           "                     tablet (1536x2048) or WxH; a window shrinks to fit the "
           "screen\n"
           "  --screenshot FILE  write the last frame as PNG\n"
           "  --data DIR         keep records and the saved game in DIR (default: "
           "$CRUMBVALE_DATA_DIR,\n"
           "                     else ~/.local/share/crumbvale)\n"
           "  --theme LOOK       day or night for this run (default: the stored setting)\n"
           "  --demo NAME        a demo instead of the game: engine (the engine's demo scene) "
           "or board\n"
           "                     (the play scene at once, without the splash)\n"
           "  --layout NAME      show a screen layout instead: p001_day, p001_night (the play "
           "screen),\n"
           "                     pause_day, pause_night, over_day, over_night (a dialog over the "
           "play\n"
           "                     screen, playing its entry); also game/json/NAME.json\n"
           "  --autoplay N       the bot plays N whole games from the tutorial on, headless, in a "
           "fresh\n"
           "                     data folder unless --data is given; one line a game and a "
           "summary\n"
           "  --seed S           the seed of the game's random draws (default: the clock)\n"
           "  --record FILE      write the bot's seed and moves to FILE\n"
           "  --replay FILE      play a record back, checking the game after every drop\n"
           "  --window           the bot plays in a window, at a person's speed\n"
           "  --verbose          the bot prints one line a drop\n"
           "  --realtime         the bot plays headless at a person's speed\n"
           "  --drops N          the bot stops after N drops in all\n"
           "  --frame-log FILE   the bot writes every frame's times, phase by phase, to FILE "
           "(CSV)\n"
           "  --probe            start, print the game the play scene holds (restored or new), "
           "quit\n"
           "  --gallery DIR      play through every screen from a fresh start (tutorial, "
           "play, a held\n"
           "                     piece, a clear, the hint, pause, themes, game over with and "
           "without a\n"
           "                     record), headless, writing each at half size to\n"
           "                     DIR/SIZE-LOOK-SCREEN.png; --size, --theme and --seed apply\n"
           "  --help             show this text\n"
           "  --version          print the version\n"
           "In a window: the mouse is one finger, Escape is the back key, F1 or Menu the menu "
           "key;\n"
           "minimising it sends the game to the background; closing it or Ctrl+C ends the game\n"
           "after that step.\n";
}

// Flags are only ever switched on, so the caller passes in a struct that already holds the
// defaults. When an option is repeated, the last value wins. On failure, the options read before
// the bad argument stay set, so the struct is of use only after true; error is written only on
// false.
bool parseDesktopOptions(int argc, const char* const* argv, DesktopOptions* options,
                         std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Captures i by reference and moves it on, so the main loop doesn't read the value again
        // as an option. The next argument is taken whatever it looks like: "--data --window" names
        // a folder called "--window".
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                *error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // Parsing goes on after --help, so a bad argument later in the line still makes the
            // whole call fail.
            options->help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options->version = true;
        } else if (std::strcmp(arg, "--data") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
                return false;
            }
            if (*v == '\0') {
                *error = "--data: expected a folder";
                return false;
            }
            options->dataDir = v;
        } else if (std::strcmp(arg, "--theme") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
                return false;
            }
            // The match is exact and case-sensitive: "Day" is refused.
            if (std::strcmp(v, "day") != 0 && std::strcmp(v, "night") != 0) {
                *error = std::string("--theme: expected day or night: ") + v;
                return false;
            }
            options->theme = v;
        } else if (std::strcmp(arg, "--autoplay") == 0 || std::strcmp(arg, "--drops") == 0 ||
                   std::strcmp(arg, "--seed") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
                return false;
            }
            char* end = nullptr;
            const long n = std::strtol(v, &end, 10);
            const bool games = std::strcmp(arg, "--autoplay") == 0;
            const bool drops = std::strcmp(arg, "--drops") == 0;
            // The end pointer check refuses "12x" and text without digits. Games and drops must
            // lie between 0 and 1000000, which also keeps the casts to int below from losing
            // anything; a seed has no such range and may be negative.
            if (end == v || *end != '\0' || ((games || drops) && (n < 0 || n > 1000000))) {
                *error = std::string(arg) +
                         (games   ? ": expected a number of games: "
                          : drops ? ": expected a number of drops: "
                                  : ": expected a whole number: ") +
                         v;
                return false;
            }
            if (games) {
                options->autoplay = int(n);
            } else if (drops) {
                options->drops = int(n);
            } else {
                options->seed = n;
                // Tells a seed of 0 given by the user from no seed at all, which the number alone
                // could not show.
                options->seeded = true;
            }
        } else if (std::strcmp(arg, "--record") == 0 || std::strcmp(arg, "--replay") == 0 ||
                   std::strcmp(arg, "--frame-log") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
                return false;
            }
            // The three file options share this check, and the nested choice below yields the
            // field itself, so the assignment lands in record, replay or frameLog. The last of
            // them is the fallback: another option added to the condition above would be stored as
            // frameLog unless the choice grows too.
            if (*v == '\0') {
                *error = std::string(arg) + ": expected a file name";
                return false;
            }
            (std::strcmp(arg, "--record") == 0   ? options->record
             : std::strcmp(arg, "--replay") == 0 ? options->replay
                                                 : options->frameLog) = v;
        } else if (std::strcmp(arg, "--gallery") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
                return false;
            }
            if (*v == '\0') {
                *error = "--gallery: expected a folder";
                return false;
            }
            options->gallery = v;
        } else if (std::strcmp(arg, "--window") == 0) {
            options->window = true;
        } else if (std::strcmp(arg, "--verbose") == 0) {
            options->verbose = true;
        } else if (std::strcmp(arg, "--realtime") == 0) {
            options->realtime = true;
        } else if (std::strcmp(arg, "--probe") == 0) {
            options->probe = true;
        } else if (std::strcmp(arg, "--headless") == 0) {
            options->headless = true;
        } else if (std::strcmp(arg, "--seconds") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
                return false;
            }
            // parseSeconds writes straight into the options, but only when it succeeds, so a
            // refused value leaves the earlier one in place.
            if (!parseSeconds(v, &options->seconds)) {
                *error = std::string("--seconds: not a number of seconds: ") + v;
                return false;
            }
        } else if (std::strcmp(arg, "--size") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
                return false;
            }
            if (!parseSize(v, &options->width, &options->height)) {
                *error =
                    std::string("--size: expected phone, tall, tablet or WxH (16 to 8192): ") + v;
                return false;
            }
        } else if (std::strcmp(arg, "--screenshot") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
                return false;
            }
            if (*v == '\0') {
                *error = "--screenshot: expected a file name";
                return false;
            }
            options->screenshot = v;
        } else if (std::strcmp(arg, "--demo") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
                return false;
            }
            if (std::strcmp(v, "engine") != 0 && std::strcmp(v, "board") != 0) {
                *error = std::string("--demo: expected engine or board: ") + v;
                return false;
            }
            options->demo = v;
        } else if (std::strcmp(arg, "--layout") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
                return false;
            }
            // Stores the bare name whichever form was typed: "game/json/over_day.json" becomes
            // "over_day".
            if (!parseLayout(v, &options->layout)) {
                *error = std::string("--layout: not one of the six layouts: ") + v;
                return false;
            }
        } else {
            *error = std::string("unknown option: ") + arg;
            // Stray words end up here too, since no option-free arguments are taken. So does
            // "--seconds=5", because the whole argument is compared and a value has to be an
            // argument of its own.
            return false;
        }
    }
    // Success means that each argument was valid by itself. "--headless --window" sets both flags,
    // and choosing between them is left to the caller.
    return true;
}
