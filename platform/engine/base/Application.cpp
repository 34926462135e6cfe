/*
 * Answers which language the game should use and passes the platform's lifecycle moments to one
 * delegate. The language is worked out from the environment on each query unless an override is
 * set. The lifecycle is a small state machine: launch comes first, and after it background and
 * foreground calls take turns, with repeats dropped. Setting a delegate starts that sequence
 * afresh.
 */
#include "engine/base/Application.h"

#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

struct LanguageCode {
    const char* code;
    LanguageType language;
};

constexpr LanguageCode kLanguageCodes[] = {
    {"en", LanguageType::ENGLISH},   {"zh", LanguageType::CHINESE},
    {"fr", LanguageType::FRENCH},    {"it", LanguageType::ITALIAN},
    {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},
    {"ko", LanguageType::KOREAN},    {"ja", LanguageType::JAPANESE},
    {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN},
    {"pl", LanguageType::POLISH},    {"tr", LanguageType::TURKISH},
    {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},
    {"bg", LanguageType::BULGARIAN},
};

// The first variable that is set and not empty decides alone, even if its language is not in the
// table. Only two letters are compared, so "fr_FR.UTF-8" gives French, while "C" matches nothing
// and gives English.
LanguageType languageFromLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == '\0') {
            continue;
        }
        for (const LanguageCode& entry : kLanguageCodes) {
            if (std::strncmp(value, entry.code, 2) == 0) {
                return entry.language;
            }
        }
        return LanguageType::ENGLISH;
    }
    return LanguageType::ENGLISH;
}

}  // namespace

Application& Application::getInstance() {
    static Application application;
    return application;
}

LanguageType Application::getCurrentLanguage() const {
    return overridden_ ? language_ : languageFromLocale();
}

std::string Application::getCurrentLanguageCode() const {
    LanguageType language = getCurrentLanguage();
    for (const LanguageCode& entry : kLanguageCodes) {
        if (entry.language == language) {
            return entry.code;
        }
    }
    return "en";
}

void Application::setCurrentLanguage(LanguageType language) {
    overridden_ = true;
    language_ = language;
}

void Application::resetCurrentLanguage() {
    overridden_ = false;
}

void Application::setDelegate(ApplicationDelegate* delegate) {
    delegate_ = delegate;
    // Forgetting the old state lets launch() call the new delegate's onLaunched, even if an
    // earlier delegate was already launched.
    launched_ = false;
    launchResult_ = false;
    inBackground_ = false;
}

bool Application::launch() {
    if (delegate_ == nullptr) {
        return false;
    }
    if (!launched_) {
        // Set before the call, so a launch() made from inside onLaunched returns false instead of
        // recursing.
        launched_ = true;
        launchResult_ = delegate_->onLaunched();
    }
    return launchResult_;
}

void Application::enterBackground() {
    if (delegate_ == nullptr || !launched_ || inBackground_) {
        return;
    }
    // The flag changes before the delegate runs, so a repeated report arriving during the callback
    // is ignored.
    inBackground_ = true;
    delegate_->onEnterBackground();
}

void Application::enterForeground() {
    if (delegate_ == nullptr || !launched_ || !inBackground_) {
        return;
    }
    inBackground_ = false;
    delegate_->onEnterForeground();
}

}  // namespace engine
