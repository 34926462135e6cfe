/*
 * Dispatches the game's actions by code to private handlers that print a line or work on files,
 * and answers its questions from the settings given at construction. File work goes through the
 * FileUtils singleton, and lines meant for the user go through print, so a printer passed to the
 * constructor receives them instead of stdout. A handler that fails prints or logs the reason, and
 * the action methods still return true.
 */
#include "host/DesktopHost.h"

#include <cstdio>
#include <utility>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "host/HostCodes.h"

namespace host {

namespace {

constexpr const char* kLogTag = "DesktopHost";

// The last path part ("a/b/share.png" -> "share.png").
std::string baseName(const std::string& path) {
    // A path without a slash comes back whole, and one that ends in a slash gives "", which
    // share() refuses.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One line per reminder: a newline inside the message must not start a second one.
std::string oneLine(std::string text) {
    // Each break character becomes one space, so "a\r\nb" turns into "a", two spaces and "b", and
    // the length stays the same.
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

DesktopHost::DesktopHost() : DesktopHost(Settings{}) {}

DesktopHost::DesktopHost(Settings settings, Printer printer)
    : settings_(std::move(settings)), printer_(std::move(printer)) {}

void DesktopHost::print(const std::string& line) const {
    // Calling an empty std::function throws, and the printer is empty unless one was passed in, so
    // it is tested on each call.
    if (printer_) {
        printer_(line);
    } else {
        std::printf("%s\n", line.c_str());
        // Stdout is usually buffered when it goes to a pipe or a file; the flush makes the line
        // appear at once there too.
        std::fflush(stdout);
    }
}

std::string DesktopHost::notificationsPath() const {
    return engine::FileUtils::getInstance()->getWritablePath() + settings_.notificationsFile;
}

std::string DesktopHost::outputFolderPath() const {
    std::string folder = settings_.outputFolder.empty()
                             ? engine::FileUtils::getInstance()->getWritablePath() + "share"
                             : settings_.outputFolder;
    // back() needs a non-empty string. Both branches above ensure that: the setting is used only
    // when it has text, and the default ends in "share".
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

bool DesktopHost::actionVoid(int code, const std::string& text) {
    ENGINE_LOGD(kLogTag, "action %d: %s", code, text.c_str());
    // The parameter has the same name as the namespace, but a name before "::" is looked up only
    // among namespaces and types, so the case labels still find the constants.
    switch (code) {
        case code::kOpenUrl:
            print("Open URL: " + text);
            break;
        case code::kSharePhoto:
            share(text);
            break;
        case code::kAddLocalNotification:
            addNotification(text);
            break;
        case code::kClearLocalNotifications:
            clearNotifications();
            break;
        case code::kRating:
            rate(text);
            break;
        default:
            break;  // advertisements and the rest have no desktop counterpart
    }
    // Runs for codes the switch ignores as well, so the listener can act on requests that have no
    // handler here.
    if (listener_) {
        listener_(code, text);
    }
    return true;
}

bool DesktopHost::actionVoidCallback(int code, int value, const std::string& text) {
    ENGINE_LOGD(kLogTag, "action %d (%d): %s", code, value, text.c_str());
    if (code == code::kShowMessage) {
        print("Message: " + text);
    }
    return true;
}

std::string DesktopHost::actionRetString(int code, const std::string& text) {
    // Stays empty for a code not listed below, which the caller cannot tell from a setting that
    // was left empty.
    std::string answer;
    switch (code) {
        case code::kAppVersion:
            answer = settings_.appVersion;
            break;
        case code::kDeviceType:
            answer = settings_.deviceType;
            break;
        case code::kNetworkAvailable:
            answer = settings_.networkAvailable ? "Y" : "N";
            break;
        case code::kWifiAvailable:
            answer = settings_.wifiAvailable ? "Y" : "N";
            break;
        case code::kStoreName:
            answer = settings_.storeName;
            break;
        case code::kUserId:
        case code::kUserIdFallback:
            answer = settings_.userId;
            break;
        case code::kInterstitialReady:
            answer = "0";
            break;
        default:
            break;
    }
    ENGINE_LOGD(kLogTag, "question %d (%s): %s", code, text.c_str(), answer.c_str());
    return answer;
}

bool DesktopHost::logSocialEvent(const std::string& name, const std::string& params) {
    ENGINE_LOGD(kLogTag, "social event %s: %s", name.c_str(), params.c_str());
    return true;
}

// The text is appId "|" path "|" message; the picture is copied under its own name.
void DesktopHost::share(const std::string& text) {
    const std::size_t first = text.find('|');
    if (first == std::string::npos) {
        print("Share: the request names no picture");
        return;
    }
    // The second bar is optional: without it the path runs to the end of the text. For
    // "app|a/b/share.png|hi" the bars are at 3 and 17, so the 13 characters from 4 on are the
    // path.
    const std::size_t second = text.find('|', first + 1);
    const std::string source = text.substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    const std::string name = baseName(source);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The name is joined to the folder below, so it must name a file there; "", "." and ".." would
    // give the folder itself or its parent.
    if (name.empty() || name == "." || name == ".." || !files->isFileExist(source)) {
        print("Share: no picture at \"" + source + "\"");
        return;
    }
    const std::string folder = outputFolderPath();
    // The folder is made on the first share that needs it, and only after the picture is known to
    // exist.
    if (!files->isDirectoryExist(folder) && !files->createDirectory(folder)) {
        print("Share: cannot make the folder " + folder + " for " + source);
        return;
    }
    const std::string target = folder + name;
    if (!files->writeDataToFile(files->getDataFromFile(source), target)) {
        print("Share: cannot copy " + source + " to " + target);
        return;
    }
    print("Shared picture: " + target);
}

// The text is "a,b,store address,flag"; flag 1 asks for the prompt now, 0 only lets the host
// check on start-up whether it is time (a desktop never is).
void DesktopHost::rate(const std::string& text) {
    // The flag is whatever follows the last comma, so extra commas earlier in the text do not
    // disturb it. Text without a comma counts as flag 0.
    const std::size_t last = text.find_last_of(',');
    const bool now = last != std::string::npos && text.substr(last + 1) == "1";
    if (!now) {
        ENGINE_LOGD(kLogTag, "rating check on start-up: %s", text.c_str());
        return;
    }
    // With the comma at 0, last - 1 would wrap round and search the whole text. For "a,b,store,1"
    // the commas used are at 3 and 9, which leaves the 5 characters of "store".
    const std::size_t before = last == 0 ? std::string::npos : text.find_last_of(',', last - 1);
    const std::string store =
        before == std::string::npos ? std::string() : text.substr(before + 1, last - before - 1);
    print("Rate prompt: a phone would ask the player to rate the game" +
          (store.empty() ? std::string() : " (store page " + store + ")"));
}

void DesktopHost::addNotification(const std::string& text) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = notificationsPath();
    // The file is read whole and written back with one more line, so earlier reminders stay in
    // order; a missing file counts as empty.
    std::string content = files->isFileExist(path) ? files->getStringFromFile(path) : "";
    content += oneLine(text) + "\n";
    if (!files->writeStringToFile(content, path)) {
        ENGINE_LOGD(kLogTag, "notification: cannot write %s", path.c_str());
    }
}

void DesktopHost::clearNotifications() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = notificationsPath();
    // With no reminders file there is nothing to clear, so that case is not logged as a failure.
    if (files->isFileExist(path) && !files->removeFile(path)) {
        ENGINE_LOGD(kLogTag, "notification: cannot remove %s", path.c_str());
    }
}

}  // namespace host
