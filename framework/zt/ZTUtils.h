#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "zt/ZTUtilsBridge.h"
#include "zt/ZTUtilsSound.h"

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine

// Static helpers shared by the whole game. Everything here runs on the main thread.
// Diagnostics go to the platform log at debug priority, tag "ZTUtils", as "function: message".
// The native-host bridge and the sound layer live in their own bases, so ZTUtils::sendAction and
// ZTUtils::playEffect read as one family.
class ZTUtils : public ZTUtilsBridge, public ZTUtilsSound {
public:
    ZTUtils() = delete;

    // ---- Start-up, first run and deferred work ---------------------------------------------

    // Once per process (later calls do nothing): creates the shared timer and updates the
    // first-run flags in the settings store.
    static void start(const std::string& packageId = "");
    // Whether start() has run in this process (the host-facing calls that need it check).
    static bool isStarted();
    // The package id given to start(), "" before.
    static const std::string& getPackageId();
    // True until start() has run during the very first launch (the delegate asks before start).
    static bool isInstallRun();
    // True during the whole first launch, false from the second launch on.
    static bool isFirstRunAfterInstall();
    // Runs `fn` once, `delay` seconds from now, on the main thread (through the shared timer).
    static void delayExecute(float delay, const std::function<void(float)>& fn);
    // Called by the application delegate on every return to the foreground; nothing to do yet.
    static void onAppResume(bool sessionResumed);

    // ---- Random numbers and time ------------------------------------------------------------

    // Seeds the game's one random source (engine::Random) from the clock, unless a seed was set.
    static void randomize();
    // A fixed seed (a replay, a test): the same seed and moves give the same game, and later
    // randomize() calls keep it. resetForTesting() lets the clock seed again.
    static void setRandomSeed(long seed);
    // 0 when n is 0, else the remainder of the next draw (0 .. 2^31 - 1, as lrand48) by n.
    static int randomInt(int n);
    // Wall-clock milliseconds (64-bit).
    static int64_t millisecond();
    // Replaces the clock behind millisecond() (and so canClick); an empty function restores it.
    static void setMillisecondClock(std::function<int64_t()> clock);
    // Local date "%Y%m%d" and date-time "%Y%m%d%H%M%S".
    static std::string getSystemYMD();
    static std::string getSystemYMDHMS();

    // Click guard: true (and the time kept) when `name` was not accepted within the last
    // intervalMs milliseconds; a refused call does not move the kept time.
    static bool canClick(const char* name, long intervalMs);
    // Forgets every kept click time.
    static void resetClickGuard();

    // ---- Strings and file names -------------------------------------------------------------

    // Appends the pieces of `text` cut at any of `delimiters`; a run of delimiters is one cut and
    // a trailing run adds nothing, but a text without delimiters is one piece ("" gives [""]).
    static void split(const std::string& text, const std::string& delimiters,
                      std::vector<std::string>& out);
    static std::vector<std::string> split(const std::string& text, const std::string& delimiters);
    static bool startWith(const std::string& text, const std::string& prefix);
    static bool endWith(const std::string& text, const std::string& suffix);
    static bool equals(const std::string& a, const std::string& b);
    // First occurrence only; an empty `from` changes nothing.
    static std::string replace(const std::string& text, const std::string& from,
                               const std::string& to);
    // Replaces the first occurrence until none is left. Always ends: when `to` contains `from`,
    // each occurrence of the original text is replaced once, left to right.
    static std::string replaceAll(const std::string& text, const std::string& from,
                                  const std::string& to);
    // text + n in decimal, zero-padded to at least `width` digits ("P", 1, 3 -> "P001").
    static std::string stringAddInt(const std::string& text, int n, int width);

    // "a/b_sel.png" without "_sel" -> "a/b.png"; anything between the suffix and the extension
    // goes too. Unchanged when the suffix is absent, followed by a "/" or not before the extension.
    static std::string removeFileSuffix(const std::string& path, const std::string& suffix);
    // removeFileSuffix, then suffix + extra before the extension (at the end when there is none).
    static std::string addFileSuffix(const std::string& path, const std::string& suffix,
                                     const std::string& extra = "");
    static std::string addFileSuffix(const std::string& path, const std::string& suffix, int extra);
    // Up to and including the last "/", "" when there is none.
    static std::string getFilePath(const std::string& path);
    // The writable folder + sub + "/", creating the folders along `sub`. A `sub` that would leave
    // the writable folder (absolute, or with a ".." part) is refused: the writable folder itself.
    static std::string getWritableFolderPath(const std::string& sub);
    static std::string getCachesFolderPath(const std::string& sub);
    static bool fileExists(const std::string& path);
    // `count` names prefix + number (from `first`, zero-padded to `digits`) + ".png", as an array
    // of C strings; free it with deleteFileList.
    static char** createFileList(const std::string& prefix, int count, int first, int digits);
    static void deleteFileList(char** list, int count);
    // "{x,y}" (any opening and closing character): reads both numbers with strtod. Without a ","
    // nothing is set and the answer is false.
    static bool parsePositionCString(const char* text, float& x, float& y);

    // ---- Nodes ------------------------------------------------------------------------------

    // The node and every ancestor are visible.
    static bool isVisibleInParent(const engine::Node* node);
    // Direct children first, then each child's subtree in order.
    static engine::Node* findChildByTag(const engine::Node* node, int tag);
    static engine::Node* findChildByNameStartWith(const engine::Node* node,
                                                  const std::string& prefix);
    // Products of scale x and of scale y from the node up to the root.
    static engine::Vec2 getNodeToWorldScale(const engine::Node* node);
    // Sum of the x rotation from the node up to the root.
    static float getNodeToWorldRotation(const engine::Node* node);
    // Sums of the x and of the y rotation-skew from the node up to the root.
    static engine::Vec2 getNodeToWorldRotationXY(const engine::Node* node);
    // Bounding box in world space; the bare bounding box for a node without parent.
    static engine::Rect calculateAABBInWorld(const engine::Node* node);
    // New anchor point without moving the node on screen.
    static void setNodeAnchorPoint(engine::Node* node, const engine::Vec2& anchor);

    // ---- Angles -----------------------------------------------------------------------------

    static float radianToDegree(float radians);
    // Distance between two angles in degrees, 0..180 for angles within one turn of each other.
    static float subDegree(float a, float b);

    // ---- Design resolution <-> frame pixels -------------------------------------------------

    // Alignment 0: scale * value + viewport origin; 2 adds the origin once more; 1 leaves it out.
    static float design2RuntimeX(float x, int alignment = 0);
    static float design2RuntimeY(float y, int alignment = 0);
    static float design2RuntimeW(float w);
    static float design2RuntimeH(float h);
    static float runtime2DesignW(float w);
    static float runtime2DesignH(float h);

    // ---- Device (the checks in ZTUtilsDevice.cpp) --------------------------------------------

    // Device type (bridge) starts with "iPhone"; decided once.
    static bool isSmallScreen();
    // Device type is "iPhone" or starts with "Android"; decided once.
    static bool isLowPerformanceDevice();
    // "" on this platform.
    static std::string getDeviceOSFullname();
    static std::string getCompassBIStyleDeviceType();

    // ---- Particles --------------------------------------------------------------------------

    // Particles from `file`, added to `parent` at `zOrder` under the file name: at `position` in
    // the parent, or at the middle of its content when `atParentMiddle`. `duration` > 0 replaces
    // the file's. Null (one log line) without a parent or when the file does not load.
    static engine::ParticleSystem* playParticle(const std::string& file, engine::Node* parent,
                                                int zOrder, bool autoRemoveOnFinish = true,
                                                bool atParentMiddle = false,
                                                const engine::Vec2& position = engine::Vec2::ZERO,
                                                float scale = 1.0f, float duration = 0.0f);

    // ---- For tests --------------------------------------------------------------------------

    // Forgets that start() ran and the kept click times, so a test can play a second launch.
    static void resetForTesting();
};
