#pragma once

#include <string>

// The native-host bridge: action codes to the host, the host's callbacks and the device
// questions. Reached as ZTUtils::... (ZTUtils derives from this).
class ZTUtilsBridge {
public:
    ZTUtilsBridge() = delete;

    // Model text from the host, kept after the first non-empty answer (used by the device checks).
    static std::string getDeviceType();
};
