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

// What the platform tells the game about its life: launching has finished, the app went to the
// background, it came back. The platform (desktop program, phone host) calls Application's
// lifecycle entries, which pass each moment on once.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // False when the game cannot run; the platform then ends.
    virtual bool onLaunched() = 0;
    virtual void onEnterBackground() = 0;
    virtual void onEnterForeground() = 0;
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

    // ---- Lifecycle (the engine's thread) --------------------------------------------------------

    // The delegate is not owned; null detaches it (and forgets the lifecycle state).
    void setDelegate(ApplicationDelegate* delegate);
    ApplicationDelegate* getDelegate() const { return delegate_; }
    // Launches once; later calls answer the first result. False without a delegate.
    bool launch();
    // Each only when launched and not already there, so a platform that reports both a minimise
    // and a focus loss runs the background sequence once.
    void enterBackground();
    void enterForeground();
    bool isLaunched() const { return launched_; }
    bool isInBackground() const { return inBackground_; }

private:
    Application() = default;
    ApplicationDelegate* delegate_ = nullptr;
    bool launched_ = false;
    bool launchResult_ = false;
    bool inBackground_ = false;
    bool overridden_ = false;
    LanguageType language_ = LanguageType::ENGLISH;
};

}  // namespace engine
