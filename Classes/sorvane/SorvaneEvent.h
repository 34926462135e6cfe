#pragma once

#include <string>
#include <vector>

namespace engine {
class Value;
}

// One tracking event: an action name and its parameters in order ("v1", "v2", ...).
class SorvaneEvent {
public:
    explicit SorvaneEvent(std::string action);
    virtual ~SorvaneEvent() = default;
    SorvaneEvent(const SorvaneEvent&) = default;
    SorvaneEvent& operator=(const SorvaneEvent&) = default;

    void addParam(const std::string& param);
    // The value's text form.
    void addParam(const engine::Value& param);

    const std::string& getAction() const { return action_; }
    const std::vector<std::string>& getParams() const { return params_; }

    // {"action":"...","level":"...","time":"...","v1":"...",...}: the player's level and the
    // time are read now. Every value is escaped, so no text can change the body's structure.
    std::string printInJsonFormat() const;

    // A JSON string's inside: quote, backslash and control characters escaped; everything
    // else byte for byte.
    static std::string escapeJson(const std::string& text);

private:
    std::string action_;
    std::vector<std::string> params_;
};
