/*
 * Implements static helpers for launch flags, random numbers, time, strings, file names, nodes,
 * particles, angles and screen conversion. What has to outlive a call sits in one State object
 * reached through state(), or in the settings store for the launch flags. start() acts once per
 * process and moves those flags on, so isInstallRun has to be asked before it. millisecond() is
 * the time source of the click guard, so replacing the clock also steers canClick, while the seed
 * and the date strings read the system time directly.
 */
#include "zt/ZTUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/drawables/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "zt/ZTUtilsTimer.h"

namespace {

constexpr const char* kLogTag = "ZTUtils";
// Both keys are persisted by name: under a new name an installed copy would find nothing stored
// and read the default, true, again.
constexpr const char* kKeyFirstRun = "isFirstRunAfterInstall";
constexpr const char* kKeyInstallRun = "isFirstRunAfterInstall2";
constexpr float kDegreesPerRadian = 57.29578f;
// How far replaceAll may go beyond one replacement per original character (and beyond the
// length of a single left-to-right pass) before it stops rescanning.
constexpr std::size_t kReplaceAllSlack = 1024;
// Characters replaceAll may move in total while rescanning (keeps it to milliseconds).
constexpr std::size_t kReplaceAllWorkLimit = 1u << 24;

// Values kept between calls for the life of the process. resetForTesting clears all of them but
// the clock.
struct State {
    bool started = false;
    std::string packageId;
    std::function<int64_t()> clock;
    // Click name to the millisecond time of its last accepted click; refused clicks are not
    // recorded.
    std::map<std::string, int64_t> lastClicks;
    bool seedPinned = false;
};

State& state() {
    static State instance;
    return instance;
}

// The message is passed as an argument and not as the format, so a % in a file name is printed as
// it is.
void logDebug(const char* function, const std::string& message) {
    ENGINE_LOGD(kLogTag, "%s: %s", function, message.c_str());
}

// Seconds are widened before the multiplication, which could overflow a 32-bit time_t. 12 s and
// 345678901 ns give 12345.
int64_t wallClockMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string formatLocalTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

// A sub-folder name that stays inside the folder it is appended to.
bool isContainedPath(const std::string& sub) {
    if (!sub.empty() && sub.front() == '/') {
        return false;
    }
    std::size_t start = 0;
    // Compares whole parts between slashes, so "a/../b" is refused while "a..b" passes. The loop
    // includes start == size, which covers the empty part after a final slash.
    while (start <= sub.size()) {
        std::size_t end = sub.find('/', start);
        if (end == std::string::npos) {
            end = sub.size();
        }
        if (sub.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Shared by both folder getters; function only labels the log lines. An empty or refused sub gives
// the root itself. When the folder cannot be created the path is returned all the same, so callers
// that write there still have to handle a failed open.
std::string folderUnderWritable(const char* function, const std::string& sub) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string root = files->getWritablePath();
    if (sub.empty()) {
        return root;
    }
    if (!isContainedPath(sub)) {
        logDebug(function, "refused folder outside the writable folder: " + sub);
        return root;
    }
    // No separator is inserted, so this relies on the writable path ending in a slash.
    std::string path = root + sub;
    if (path.back() != '/') {
        path += '/';
    }
    if (!files->isDirectoryExist(path) && !files->createDirectory(path)) {
        logDebug(function, "cannot create " + path);
    }
    return path;
}

// Each occurrence in `text` replaced once; inserted text is never searched again.
std::string replaceLeftToRight(const std::string& text, const std::string& from,
                               const std::string& to) {
    // from must not be empty: it would match at start each time and the loop would not advance.
    // "aaa" with "aa" -> "b" gives "ba", because the search resumes after the matched text.
    std::string result;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        result.append(text, start, at - start);
        result += to;
        start = at + from.size();
    }
    result.append(text, start, std::string::npos);
    return result;
}

// Transforms all four corners, since after a rotation any of them can be the extreme one. A 4 x 2
// rect at the origin turned 90 degrees counter-clockwise covers x -2..0 and y 0..4, so the result
// is (-2, 0, 2, 4).
engine::Rect transformRect(const engine::Rect& rect, const engine::Mat4& transform) {
    const engine::Vec2 corners[] = {
        transform.transformPoint(engine::Vec2(rect.getMinX(), rect.getMinY())),
        transform.transformPoint(engine::Vec2(rect.getMaxX(), rect.getMinY())),
        transform.transformPoint(engine::Vec2(rect.getMinX(), rect.getMaxY())),
        transform.transformPoint(engine::Vec2(rect.getMaxX(), rect.getMaxY())),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const engine::Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

// The start node itself is not tested. At each level the direct children are tested before any is
// entered, but then the first child's whole subtree is searched before the second child's, so a
// deep match under the first wins over a grandchild under the second. Null gives null.
template <typename Matches>
engine::Node* findDepthFirst(const engine::Node* node, const Matches& matches) {
    if (node == nullptr) {
        return nullptr;
    }
    for (engine::Node* child : node->getChildren()) {
        if (matches(child)) {
            return child;
        }
    }
    for (engine::Node* child : node->getChildren()) {
        if (engine::Node* found = findDepthFirst(child, matches)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// ---- Start-up, first run and deferred work -------------------------------------------------

void ZTUtils::start(const std::string& packageId) {
    State& s = state();
    // A second pass in the same launch would find the install flag already false and clear the
    // first-run flag too early.
    if (s.started) {
        return;
    }
    s.started = true;
    s.packageId = packageId;
    ZTUtilsTimer::getInstance();

    // During the first launch only the install flag is cleared; from the second on, both are.
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // An absent key reads as true. Launch 1 stores install = false and leaves first-run unset, so
    // isFirstRunAfterInstall stays true until launch 2 stores false.
    if (store->getBoolForKey(kKeyInstallRun, true)) {
        store->setBoolForKey(kKeyInstallRun, false);
    } else {
        store->setBoolForKey(kKeyFirstRun, false);
    }
    store->flush();
}

bool ZTUtils::isStarted() {
    return state().started;
}

const std::string& ZTUtils::getPackageId() {
    return state().packageId;
}

bool ZTUtils::isInstallRun() {
    return engine::UserDefault::getInstance()->getBoolForKey(kKeyInstallRun, true);
}

bool ZTUtils::isFirstRunAfterInstall() {
    return engine::UserDefault::getInstance()->getBoolForKey(kKeyFirstRun, true);
}

void ZTUtils::delayExecute(float delay, const std::function<void(float)>& fn) {
    ZTUtilsTimer::getInstance()->delayExecute(delay, fn);
}

void ZTUtils::onAppResume(bool /*sessionResumed*/) {}

// The settings store and a replaced clock are kept, so after an earlier start() the next one takes
// the second-launch branch.
void ZTUtils::resetForTesting() {
    State& s = state();
    s.started = false;
    s.packageId.clear();
    s.lastClicks.clear();
    s.seedPinned = false;
}

// ---- Random numbers and time ----------------------------------------------------------------

void ZTUtils::randomize() {
    if (!state().seedPinned) {
        // The seed has a resolution of one second, so two calls within the same second restart the
        // same sequence.
        engine::Random::seed(static_cast<long>(std::time(nullptr)));
    }
}

void ZTUtils::setRandomSeed(long seed) {
    engine::Random::seed(seed);
    state().seedPinned = true;
}

int ZTUtils::randomInt(int n) {
    // A remainder by 0 is undefined. This path also takes no draw, so it does not shift the
    // sequence of a fixed seed. Otherwise a draw of 17 with n = 5 gives 2.
    if (n == 0) {
        return 0;
    }
    return static_cast<int>(engine::Random::next() % n);
}

int64_t ZTUtils::millisecond() {
    const State& s = state();
    return s.clock ? s.clock() : wallClockMilliseconds();
}

void ZTUtils::setMillisecondClock(std::function<int64_t()> clock) {
    state().clock = std::move(clock);
}

std::string ZTUtils::getSystemYMD() {
    return formatLocalTime("%Y%m%d");
}

std::string ZTUtils::getSystemYMDHMS() {
    return formatLocalTime("%Y%m%d%H%M%S");
}

// A null name counts as "", so all such callers share one kept time. The interval must be
// exceeded, not just reached: with 500 ms and a click accepted at 1000, 1500 is refused and 1501
// accepted.
bool ZTUtils::canClick(const char* name, long intervalMs) {
    const std::string key = name != nullptr ? name : "";
    const int64_t now = millisecond();
    auto& lastClicks = state().lastClicks;
    auto found = lastClicks.find(key);
    // A clock set back (now before the kept time) must not lock the button until it catches up.
    if (found == lastClicks.end() || now - found->second > intervalMs || now < found->second) {
        lastClicks[key] = now;
        return true;
    }
    return false;
}

void ZTUtils::resetClickGuard() {
    state().lastClicks.clear();
}

// ---- Strings and file names -----------------------------------------------------------------

void ZTUtils::split(const std::string& text, const std::string& delimiters,
                    std::vector<std::string>& out) {
    // "a,,b," cut at "," gives "a" and "b": start jumps over the double comma, then finds nothing
    // after the last one. A leading delimiter does give an empty first piece, so ",a" becomes ""
    // and "a". out is not cleared first.
    std::size_t cut = text.find_first_of(delimiters);
    if (delimiters.empty() || cut == std::string::npos) {
        out.push_back(text);
        return;
    }
    std::size_t start = 0;
    while (cut != std::string::npos) {
        out.push_back(text.substr(start, cut - start));
        start = text.find_first_not_of(delimiters, cut);
        if (start == std::string::npos) {
            return;  // a trailing run of delimiters adds nothing
        }
        cut = text.find_first_of(delimiters, start);
    }
    out.push_back(text.substr(start));
}

std::vector<std::string> ZTUtils::split(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> pieces;
    split(text, delimiters, pieces);
    return pieces;
}

bool ZTUtils::startWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool ZTUtils::endWith(const std::string& text, const std::string& suffix) {
    // The size test comes first because the subtraction below would wrap around for a suffix
    // longer than the text.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool ZTUtils::equals(const std::string& a, const std::string& b) {
    return a == b;
}

std::string ZTUtils::replace(const std::string& text, const std::string& from,
                             const std::string& to) {
    // An empty from would be found at position 0 and insert to at the front, so it is treated as
    // no match.
    const std::size_t at = from.empty() ? std::string::npos : text.find(from);
    if (at == std::string::npos) {
        return text;
    }
    std::string result = text;
    result.replace(at, from.size(), to);
    return result;
}

std::string ZTUtils::replaceAll(const std::string& text, const std::string& from,
                                const std::string& to) {
    if (from.empty()) {
        return text;
    }
    const std::string onePass = replaceLeftToRight(text, from, to);
    if (to.find(from) != std::string::npos) {
        return onePass;  // rescanning would find the inserted text forever
    }
    // Replace the first occurrence again and again. Before the last replacement point nothing
    // can match except across the inserted text, so each search starts just before it. Some
    // texts never run out of matches this way (the replacement builds new ones); past a budget
    // the one-pass answer is given instead.
    const std::size_t maxSteps = text.size() + kReplaceAllSlack;
    const std::size_t maxLength = onePass.size() + kReplaceAllSlack;
    std::string result = text;
    std::size_t steps = 0;
    std::size_t work = 0;
    for (std::size_t at = result.find(from); at != std::string::npos;) {
        // A replacement may shift the whole string, so each step is charged its full length.
        work += result.size();
        if (++steps > maxSteps || work > kReplaceAllWorkLimit ||
            result.size() - from.size() + to.size() > maxLength) {
            logDebug("replaceAll", "replacements keep making new matches; replaced once each");
            return onePass;
        }
        result.replace(at, from.size(), to);
        // Steps back by from.size() - 1, the farthest a new match can start before the inserted
        // text. "aabb" with "ab" -> "": the match at 1 leaves "ab", the search resumes at 0,
        // matches again and leaves "". One pass would have left "ab".
        at = result.find(from, at >= from.size() - 1 ? at - (from.size() - 1) : 0);
    }
    return result;
}

// Prints twice: the first call only measures, the second fills a buffer with one extra byte for
// the terminator, which pop_back then drops. The sign counts towards width, so -5 with width 3
// gives "-05".
std::string ZTUtils::stringAddInt(const std::string& text, int n, int width) {
    const int length = std::snprintf(nullptr, 0, "%0*d", width, n);
    if (length < 0) {
        return text + std::to_string(n);
    }
    std::string digits(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(digits.data(), digits.size(), "%0*d", width, n);
    digits.pop_back();
    return text + digits;
}

std::string ZTUtils::removeFileSuffix(const std::string& path, const std::string& suffix) {
    if (suffix.empty()) {
        return path;
    }
    const std::size_t at = path.rfind(suffix);
    const std::size_t dot = path.rfind('.');
    if (at == std::string::npos || dot == std::string::npos || dot < at + suffix.size() ||
        path.find('/', at) != std::string::npos) {
        return path;
    }
    return path.substr(0, at) + path.substr(dot);
}

std::string ZTUtils::addFileSuffix(const std::string& path, const std::string& suffix,
                                   const std::string& extra) {
    // For a name with an extension, repeated calls swap the extra part instead of piling up:
    // "b_sel2.png" with "_sel" and "3" becomes "b.png" and then "b_sel3.png".
    std::string result = removeFileSuffix(path, suffix);
    const std::size_t slash = result.rfind('/');
    const std::size_t dot = result.rfind('.');
    // A "." inside a folder name is not an extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return result + suffix + extra;
    }
    result.insert(dot, suffix + extra);
    return result;
}

std::string ZTUtils::addFileSuffix(const std::string& path, const std::string& suffix, int extra) {
    return addFileSuffix(path, suffix, std::to_string(extra));
}

std::string ZTUtils::getFilePath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ZTUtils::getWritableFolderPath(const std::string& sub) {
    return folderUnderWritable("getWritableFolderPath", sub);
}

// Gives the same folder as getWritableFolderPath; only the label in the log differs.
std::string ZTUtils::getCachesFolderPath(const std::string& sub) {
    return folderUnderWritable("getCachesFolderPath", sub);
}

bool ZTUtils::fileExists(const std::string& path) {
    return engine::FileUtils::getInstance()->isFileExist(path);
}

// The caller owns the array and each string in it. There is no null entry at the end, so the same
// count has to go to deleteFileList. "P", 2, 1, 3 gives "P001.png" and "P002.png".
char** ZTUtils::createFileList(const std::string& prefix, int count, int first, int digits) {
    if (count <= 0) {
        return nullptr;
    }
    char** list = new char*[static_cast<std::size_t>(count)];
    for (int i = 0; i < count; ++i) {
        const std::string name = stringAddInt(prefix, first + i, digits) + ".png";
        list[i] = new char[name.size() + 1];
        std::memcpy(list[i], name.c_str(), name.size() + 1);
    }
    return list;
}

void ZTUtils::deleteFileList(char** list, int count) {
    if (list == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        delete[] list[i];
    }
    delete[] list;
}

// Skips the first character without looking at it. For "{12,34}" the first strtod starts at the 1
// and stops at the comma, the second stops at the brace. A part that holds no number reads as 0,
// and the answer is still true.
bool ZTUtils::parsePositionCString(const char* text, float& x, float& y) {
    const char* comma = text != nullptr ? std::strchr(text, ',') : nullptr;
    if (comma == nullptr) {
        return false;
    }
    x = static_cast<float>(std::strtod(text + 1, nullptr));
    y = static_cast<float>(std::strtod(comma + 1, nullptr));
    return true;
}

// ---- Nodes ------------------------------------------------------------------------------------

bool ZTUtils::isVisibleInParent(const engine::Node* node) {
    if (node == nullptr) {
        return false;
    }
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

engine::Node* ZTUtils::findChildByTag(const engine::Node* node, int tag) {
    return findDepthFirst(node,
                          [tag](const engine::Node* child) { return child->getTag() == tag; });
}

engine::Node* ZTUtils::findChildByNameStartWith(const engine::Node* node,
                                                const std::string& prefix) {
    return findDepthFirst(
        node, [&prefix](const engine::Node* child) { return startWith(child->getName(), prefix); });
}

engine::Vec2 ZTUtils::getNodeToWorldScale(const engine::Node* node) {
    engine::Vec2 scale(1, 1);
    for (; node != nullptr; node = node->getParent()) {
        scale.x *= node->getScaleX();
        scale.y *= node->getScaleY();
    }
    return scale;
}

float ZTUtils::getNodeToWorldRotation(const engine::Node* node) {
    float rotation = 0;
    for (; node != nullptr; node = node->getParent()) {
        rotation += node->getRotationSkewX();
    }
    return rotation;
}

engine::Vec2 ZTUtils::getNodeToWorldRotationXY(const engine::Node* node) {
    engine::Vec2 rotation(0, 0);
    for (; node != nullptr; node = node->getParent()) {
        rotation.x += node->getRotationSkewX();
        rotation.y += node->getRotationSkewY();
    }
    return rotation;
}

// The bounding box is already in the parent's space, so the parent's transform is applied; the
// node's own would count its position and scale twice.
engine::Rect ZTUtils::calculateAABBInWorld(const engine::Node* node) {
    if (node == nullptr) {
        return engine::Rect::ZERO;
    }
    const engine::Rect box = node->getBoundingBox();
    const engine::Node* parent = node->getParent();
    return parent == nullptr ? box : transformRect(box, parent->getNodeToWorldTransform());
}

void ZTUtils::setNodeAnchorPoint(engine::Node* node, const engine::Vec2& anchor) {
    if (node == nullptr) {
        return;
    }
    // Moving the anchor by d shifts the drawing by d * size * scale, and the position moves by the
    // same amount to cancel it. With size 100 x 50, scale 2 and no rotation, (0, 0) to (0.5, 0.5)
    // adds (100, 50). The old anchor has to be read before it is overwritten.
    const engine::Vec2 old = node->getAnchorPoint();
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 position = node->getPosition();
    node->setAnchorPoint(anchor);
    node->setPosition(position.x + (anchor.x - old.x) * size.width * node->getScaleX(),
                      position.y + (anchor.y - old.y) * size.height * node->getScaleY());
}

// ---- Particles --------------------------------------------------------------------------------

engine::ParticleSystem* ZTUtils::playParticle(const std::string& file, engine::Node* parent,
                                              int zOrder, bool autoRemoveOnFinish,
                                              bool atParentMiddle, const engine::Vec2& position,
                                              float scale, float duration) {
    if (parent == nullptr) {
        logDebug("playParticle", "no parent for " + file);
        return nullptr;
    }
    engine::ParticleSystem* particles = engine::ParticleSystem::create(file);
    if (particles == nullptr) {
        logDebug("playParticle", "cannot load " + file);
        return nullptr;
    }
    particles->setAutoRemoveOnFinish(autoRemoveOnFinish);
    if (duration > 0) {
        particles->setDuration(duration);
    }
    particles->setScale(scale);
    if (atParentMiddle) {
        const engine::Size& size = parent->getContentSize();
        particles->setPosition(size.width / 2, size.height / 2);
    } else {
        particles->setPosition(position);
    }
    // The file name becomes the node name, so findChildByNameStartWith can find the effect again.
    parent->addChild(particles, zOrder, file);
    return particles;
}

// ---- Angles -----------------------------------------------------------------------------------

float ZTUtils::radianToDegree(float radians) {
    return radians * kDegreesPerRadian;
}

// Folds the difference onto the shorter way round: 10 and 350 give -340, then 20; 350 and 10 give
// 340, then 20. At most one turn is corrected.
float ZTUtils::subDegree(float a, float b) {
    const float d = a - b;
    if (d < -180) {
        return d + 360;
    }
    if (d < 0) {
        return -d;
    }
    if (d > 180) {
        return 360 - d;
    }
    return d;
}

// ---- Device ---------------------------------------------------------------------------------

std::string ZTUtils::getDeviceOSFullname() {
    return {};
}

std::string ZTUtils::getCompassBIStyleDeviceType() {
    return {};
}

// ---- Design resolution <-> frame pixels -------------------------------------------------------

namespace {

// With scaled = 100 and origin = 30, alignment 1 gives 100, 2 gives 160, and any other value 130.
float applyAlignment(float scaled, float origin, int alignment) {
    switch (alignment) {
        case 1:
            return scaled;
        case 2:
            return scaled + 2 * origin;
        default:
            return scaled + origin;
    }
}

// A scale of 0 passes the value through unchanged instead of dividing by zero.
float safeDivide(float value, float scale) {
    return scale != 0 ? value / scale : value;
}

}  // namespace

// Positions get the viewport origin added according to alignment; the W and H conversions only
// scale, since a length has no origin.
float ZTUtils::design2RuntimeX(float x, int alignment) {
    const engine::Director* director = engine::Director::getInstance();
    return applyAlignment(director->getScaleX() * x, director->getViewportRect().origin.x,
                          alignment);
}

float ZTUtils::design2RuntimeY(float y, int alignment) {
    const engine::Director* director = engine::Director::getInstance();
    return applyAlignment(director->getScaleY() * y, director->getViewportRect().origin.y,
                          alignment);
}

float ZTUtils::design2RuntimeW(float w) {
    return engine::Director::getInstance()->getScaleX() * w;
}

float ZTUtils::design2RuntimeH(float h) {
    return engine::Director::getInstance()->getScaleY() * h;
}

float ZTUtils::runtime2DesignW(float w) {
    return safeDivide(w, engine::Director::getInstance()->getScaleX());
}

float ZTUtils::runtime2DesignH(float h) {
    return safeDivide(h, engine::Director::getInstance()->getScaleY());
}
