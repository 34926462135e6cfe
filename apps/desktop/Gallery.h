#pragma once

#include <functional>

struct DesktopOptions;

// `crumbvale --gallery DIR`: the whole app on the harness, headless, from a first start in a
// fresh data folder. The bot plays it with a person's touches, and at each screen worth showing
// (the three tutorial stages, play, pause, the theme picker, a held piece over its preview, a
// clear, the one-move hint, game over with and without a record) the frame is written at half
// the screen's size as DIR/SIZE-LOOK-SCREEN.png. The exit status: 1 when a screen was not reached.
// `stopRequested` is asked every frame; true ends the run after the background sequence.
int runGallery(const DesktopOptions& options, std::function<bool()> stopRequested = nullptr);
