#pragma once

#include <string>

// What the command line asks of the desktop program.
struct DesktopOptions {
    bool headless = false;
    float seconds = 0;  // 0: until the window closes (headless: one frame)
    // Frame size in pixels; 0 picks the phone shape (1080 x 1920, shrunk to fit a window).
    int width = 0;
    int height = 0;
    std::string screenshot;
    bool help = false;
};

constexpr int DEFAULT_FRAME_WIDTH = 1080;
constexpr int DEFAULT_FRAME_HEIGHT = 1920;

// False, with the reason in `error`, for an unknown option or a bad value.
bool parseDesktopOptions(int argc, const char* const* argv, DesktopOptions* options,
                         std::string* error);
const char* desktopUsage();
