#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"

// A host that writes down what the bridge sends and answers questions from a table.
class RecordingHost : public host::Host {
public:
    struct Log {
        std::vector<std::string> sent;  // "code text" or "code value text" for callback actions
        std::vector<std::string> social;
        std::map<int, std::string> answers;
        std::map<int, int> asked;

        // What was sent with this code ("31 3" ...).
        std::vector<std::string> sentWithCode(int code) const {
            std::vector<std::string> found;
            const std::string prefix = std::to_string(code) + " ";
            for (const std::string& line : sent) {
                if (line.rfind(prefix, 0) == 0) {
                    found.push_back(line);
                }
            }
            return found;
        }
    };

    explicit RecordingHost(std::shared_ptr<Log> log) : log_(std::move(log)) {}

    // Installs a new recording host and returns its log.
    static std::shared_ptr<Log> install() {
        auto log = std::make_shared<Log>();
        host::setHost(std::make_unique<RecordingHost>(log));
        return log;
    }

    bool actionVoid(int code, const std::string& text) override {
        log_->sent.push_back(std::to_string(code) + " " + text);
        return true;
    }
    bool actionVoidCallback(int code, int value, const std::string& text) override {
        log_->sent.push_back(std::to_string(code) + " " + std::to_string(value) + " " + text);
        return true;
    }
    std::string actionRetString(int code, const std::string& /*text*/) override {
        ++log_->asked[code];
        auto it = log_->answers.find(code);
        return it != log_->answers.end() ? it->second : "";
    }
    bool logSocialEvent(const std::string& name, const std::string& params) override {
        log_->social.push_back(name + " " + params);
        return true;
    }

private:
    std::shared_ptr<Log> log_;
};
