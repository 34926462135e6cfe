#pragma once

#include <functional>
#include <string>
#include <utility>

#include "host/Host.h"

namespace host {

// The host of the desktop program. It answers the device questions from its settings, never
// shows advertisements, prints what a phone would open or share, and keeps the reminders the
// game schedules in a file in the writable folder (one line per reminder, as sent).
class DesktopHost : public Host {
public:
    struct Settings {
        std::string appVersion = "1.0";
        std::string deviceType = "Desktop";
        bool networkAvailable = true;
        bool wifiAvailable = true;
        std::string storeName;
        std::string userId;
        // Where shared pictures are copied ("" = "share/" in the writable folder).
        std::string outputFolder;
        // Reminders file name inside the writable folder.
        std::string notificationsFile = "local_notifications.txt";
    };

    // Where printed lines go (stdout by default).
    using Printer = std::function<void(const std::string& line)>;

    // Told of every action after the host has handled it (the program acts on a few).
    using ActionListener = std::function<void(int code, const std::string& text)>;

    DesktopHost();
    explicit DesktopHost(Settings settings, Printer printer = nullptr);

    void setActionListener(ActionListener listener) { listener_ = std::move(listener); }

    bool actionVoid(int code, const std::string& text) override;
    bool actionVoidCallback(int code, int value, const std::string& text) override;
    std::string actionRetString(int code, const std::string& text) override;
    bool logSocialEvent(const std::string& name, const std::string& params) override;

    const Settings& settings() const { return settings_; }
    // Full path of the reminders file.
    std::string notificationsPath() const;
    // Full path of the share folder, with a trailing "/".
    std::string outputFolderPath() const;

private:
    void print(const std::string& line) const;
    void share(const std::string& text);
    void addNotification(const std::string& text);
    void clearNotifications();
    void rate(const std::string& text);

    Settings settings_;
    Printer printer_;
    ActionListener listener_;
};

}  // namespace host
