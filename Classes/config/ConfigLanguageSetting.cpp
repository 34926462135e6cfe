/*
 * Keeps the current language id and its name in one lazily created object, backed by the settings
 * store. Table fills compare the name with the one they last loaded, so a change made here takes
 * effect at the next look-up, without any notification.
 */
#include "config/ConfigLanguageSetting.h"

#include "engine/base/Application.h"
#include "engine/data/UserDefault.h"

namespace {

constexpr const char* kLanguageKey = "LanguageType";
constexpr int kNotChosen = -1;

ConfigLanguageSetting*& current() {
    static ConfigLanguageSetting* setting = nullptr;
    return setting;
}

}  // namespace

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (current() == nullptr) {
        current() = new ConfigLanguageSetting();
        current()->queryUsedLanguage();
    }
    return current();
}

void ConfigLanguageSetting::release() {
    delete current();
    current() = nullptr;
}

int ConfigLanguageSetting::queryUsedLanguage() {
    int id = engine::UserDefault::getInstance()->getIntegerForKey(kLanguageKey, kNotChosen);
    if (id == kNotChosen) {
        // The device's language is used but not stored, so a player who never chose follows the
        // device at the next start.
        id = static_cast<int>(engine::Application::getInstance().getCurrentLanguage());
    }
    curLanguage_ = id;
    curLanguageName_ = calcLanguageName(id);
    return id;
}

std::string ConfigLanguageSetting::calcLanguageName(int id) {
    // Id 6 (Dutch) has no texts of its own and shares "Default" with every unknown id.
    static const char* const kNames[] = {
        "English", "Chinese", "French",   "Italian",   "German",     "Spanish", "Default",
        "Russian", "Korean",  "Japanese", "Hungarian", "Portuguese", "Arabic"};
    constexpr int kCount = sizeof(kNames) / sizeof(kNames[0]);
    // Id 12 gives "Arabic", while 13 and -1 give "Default".
    return id >= 0 && id < kCount ? kNames[id] : "Default";
}

// Going between two ids that share a name, such as 6 and 40, reloads no table.
void ConfigLanguageSetting::setCurLanguage(int id) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(kLanguageKey, id);
    store->flush();
    curLanguage_ = id;
    curLanguageName_ = calcLanguageName(id);
}
