#pragma once

#include <string>

// Playback record of one sound key, kept by the audio controller.
struct SoundConParam {
    // Not started yet / waiting for `delay` / playing with a time limit / started without limit
    // or stopped.
    enum State { Idle = 0, Waiting = 1, Timed = 2, Done = 3 };

    int soundId = -1;                // engine id of the last sound started for the key
    float duration = 0;              // seconds left before a timed sound is stopped
    float delay = 0;                 // seconds left before a waiting sound starts
    std::string effectKey = "none";  // registry key of the chosen file
    bool paused = false;             // while set the tick leaves the record alone
    bool loop = true;
    int state = Idle;
    float volume = 1.0f;
};
