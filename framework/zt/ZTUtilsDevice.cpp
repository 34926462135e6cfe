// Device checks built on the device type that the host reports (getDeviceType, bridge). Kept in
// their own file so that code which never asks about the device does not need the bridge.

#include "zt/ZTUtils.h"

namespace {

constexpr int kNotComputed = -2;

int& smallScreenFlag() {
    static int flag = kNotComputed;
    return flag;
}

int& lowPerformanceFlag() {
    static int flag = kNotComputed;
    return flag;
}

}  // namespace

bool ZTUtils::isSmallScreen() {
    int& flag = smallScreenFlag();
    if (flag == kNotComputed) {
        flag = startWith(getDeviceType(), "iPhone") ? 1 : 0;
    }
    return flag == 1;
}

bool ZTUtils::isLowPerformanceDevice() {
    int& flag = lowPerformanceFlag();
    if (flag == kNotComputed) {
        const std::string type = getDeviceType();
        flag = (type == "iPhone" || startWith(type, "Android")) ? 1 : 0;
    }
    return flag == 1;
}
