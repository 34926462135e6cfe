#pragma once

// The sound layer under the audio controller: loaded effects, background music and the two
// mute switches. Reached as ZTUtils::... (ZTUtils derives from this).
class ZTUtilsSound {
public:
    ZTUtilsSound() = delete;
};
