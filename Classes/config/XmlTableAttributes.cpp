/*
 * Reads a row's attributes as text, numbers or flags; the typed readings go through
 * convertToString, so an absent attribute gives 0 or false.
 */
#include "config/XmlTableAttributes.h"

#include <cstdlib>

std::string XmlTableAttributes::convertToString(const std::string& name) const {
    auto it = values_.find(name);
    return it != values_.end() ? it->second : std::string();
}

int XmlTableAttributes::convertToInt(const std::string& name) const {
    std::string value = convertToString(name);
    return value.empty() ? 0 : std::atoi(value.c_str());
}

float XmlTableAttributes::convertToFloat(const std::string& name) const {
    std::string value = convertToString(name);
    return value.empty() ? 0.0f : static_cast<float>(std::strtod(value.c_str(), nullptr));
}

bool XmlTableAttributes::convertToBool(const std::string& name) const {
    // "2" passes the number test; "true" counts as 0 there and passes the text test; "True" fails
    // both.
    return convertToInt(name) != 0 || convertToString(name) == "true";
}
