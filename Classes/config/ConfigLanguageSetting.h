#pragma once

#include <string>

// The language the game shows. Its name decides when the configuration and message tables reload
// and which message file they read; the id survives restarts in the settings store.
class ConfigLanguageSetting {
public:
    static ConfigLanguageSetting* instance();
    static void release();

    // Stored id, or the device's language when none was chosen; sets id and name.
    int queryUsedLanguage();
    static std::string calcLanguageName(int id);
    // Persists the id at once (the store is flushed).
    void setCurLanguage(int id);
    int getCurLanguage() const { return curLanguage_; }
    const std::string& getCurLanguageName() const { return curLanguageName_; }

private:
    ConfigLanguageSetting() = default;

    int curLanguage_ = 0;
    std::string curLanguageName_;
};
