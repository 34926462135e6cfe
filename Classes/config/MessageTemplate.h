#pragma once

#include <string>

#include "config/ConfigDataTemplate.h"

// A user-visible text by id ("notifi:nextday"), read from the message file of the language.
struct MessageTemplate {
    std::string Key;
    std::string Text;

    static void InitData();
    // The message file for a language name.
    static std::string fileForLanguage(const std::string& languageName);
};

// The message table: the compiled tables' storage and reload rule, filled from XML.
template <typename T>
using ConfigDataTemplateXml = ConfigDataTemplate<T>;
