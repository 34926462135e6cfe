#pragma once

#include <string>

namespace engine {

// The engine's language codes, in the order the game's settings store them.
enum class LanguageType {
    ENGLISH = 0,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC,
    NORWEGIAN,
    POLISH,
    TURKISH,
    UKRAINIAN,
    ROMANIAN,
    BULGARIAN,
};

// Facts about the device the game runs on. On the desktop the language comes from the locale
// environment (LC_ALL, LC_MESSAGES, LANG) unless a caller sets it.
class Application {
public:
    static Application& getInstance();

    LanguageType getCurrentLanguage() const;
    // Two-letter code of the current language ("en" when unknown).
    std::string getCurrentLanguageCode() const;
    // Overrides what the environment says (tests, command-line options); reset clears it.
    void setCurrentLanguage(LanguageType language);
    void resetCurrentLanguage();

private:
    Application() = default;
    bool overridden_ = false;
    LanguageType language_ = LanguageType::ENGLISH;
};

}  // namespace engine
