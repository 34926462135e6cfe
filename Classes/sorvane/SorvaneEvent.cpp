/*
 * Holds one event and writes it as a JSON object. Parameters are gathered in order as text, and
 * printInJsonFormat puts them after the action, the level and the time, passing every value
 * through escapeJson. Level and time come from SorvaneHelper at the moment of printing, so
 * printing the same event twice can give different text.
 */
#include "sorvane/SorvaneEvent.h"

#include <cstdio>
#include <utility>

#include "engine/base/Value.h"
#include "sorvane/SorvaneHelper.h"

SorvaneEvent::SorvaneEvent(std::string action) : action_(std::move(action)) {}

void SorvaneEvent::addParam(const std::string& param) {
    params_.push_back(param);
}

void SorvaneEvent::addParam(const engine::Value& param) {
    params_.push_back(param.asString());
}

std::string SorvaneEvent::escapeJson(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                // Bytes of 0x80 and above are negative where char is signed; without the cast they
                // would count as control characters and UTF-8 text would be broken up.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string SorvaneEvent::printInJsonFormat() const {
    std::string json = "{\"action\":\"" + escapeJson(action_) + "\"";
    json += ",\"level\":\"" + escapeJson(SorvaneHelper::getUserLevel()) + "\"";
    json += ",\"time\":\"" +
            escapeJson(SorvaneHelper::epochTimeToStr(SorvaneHelper::getEpochTimeInSecond())) + "\"";
    // Names count from 1, so the first parameter is "v1".
    for (std::size_t i = 0; i < params_.size(); ++i) {
        json += ",\"v" + std::to_string(i + 1) + "\":\"" + escapeJson(params_[i]) + "\"";
    }
    json += "}";
    return json;
}
