#include "DesktopOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool parseSeconds(const char* text, float* out) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(v >= 0) || v > 24 * 3600) {
        return false;
    }
    *out = float(v);
    return true;
}

bool parseSize(const char* text, int* w, int* h) {
    int width = 0, height = 0;
    char x = 0, extra = 0;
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
    std::string base = text;
    const std::string folder = "game/json/";
    if (base.rfind(folder, 0) == 0) {
        base = base.substr(folder.size());
    }
    const std::string extension = ".json";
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

const std::vector<std::string>& desktopLayoutNames() {
    static const std::vector<std::string> names = {"p001_day",    "p001_night", "pause_day",
                                                   "pause_night", "over_day",   "over_night"};
    return names;
}

const char* desktopUsage() {
    return "usage: crumbvale [options]\n"
           "  --headless         draw offscreen, with no window (also used when there is no "
           "display)\n"
           "  --seconds N        run N seconds of game time, then quit (headless: simulated "
           "frames)\n"
           "  --size WxH         frame size in pixels (default 1080x1920, a phone, shrunk to fit "
           "the screen)\n"
           "  --screenshot FILE  write the last frame as PNG\n"
           "  --demo NAME        what to run: engine (the engine's demo scene, the default) or "
           "board\n"
           "                     (the game's board: drag the three pieces onto it)\n"
           "  --layout NAME      show a screen layout instead: p001_day, p001_night (the play "
           "screen),\n"
           "                     pause_day, pause_night, over_day, over_night (a dialog over the "
           "play\n"
           "                     screen, playing its entry); also game/json/NAME.json\n"
           "  --help             show this text\n"
           "In a window: the mouse is one finger, Escape is the back key, F1 the menu key.\n";
}

bool parseDesktopOptions(int argc, const char* const* argv, DesktopOptions* options,
                         std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                *error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options->help = true;
        } else if (std::strcmp(arg, "--headless") == 0) {
            options->headless = true;
        } else if (std::strcmp(arg, "--seconds") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
                return false;
            }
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
                *error = std::string("--size: expected WxH between 16 and 8192: ") + v;
                return false;
            }
        } else if (std::strcmp(arg, "--screenshot") == 0) {
            const char* v = value(arg);
            if (v == nullptr) {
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
            if (!parseLayout(v, &options->layout)) {
                *error = std::string("--layout: not one of the six layouts: ") + v;
                return false;
            }
        } else {
            *error = std::string("unknown option: ") + arg;
            return false;
        }
    }
    return true;
}
