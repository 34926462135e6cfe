#pragma once

#include <memory>
#include <string>

namespace host {

// What the game asks of the application around it (the phone's host app, or the desktop
// program): actions by code with one text, actions whose answer comes back later as a callback,
// and questions answered at once with a text. The codes and text formats are the bridge's
// (framework/zt/ZTUtilsBridge); a host only has to speak them.
//
// Main thread only. Answers that come later go through postHostCallback (HostCallbacks.h) from
// whatever thread the host likes.
class Host {
public:
    virtual ~Host() = default;

    // False when the host cannot take the action at all (no such entry on its side).
    virtual bool actionVoid(int code, const std::string& text) = 0;
    // `value` is passed through untouched (a tag, or -1); the answer, if any, is a callback.
    virtual bool actionVoidCallback(int code, int value, const std::string& text) = 0;
    // The host's answer; "" when it has none or cannot be asked.
    virtual std::string actionRetString(int code, const std::string& text) = 0;
    // A named event with its parameter text for the host's social-network analytics.
    virtual bool logSocialEvent(const std::string& name, const std::string& params) = 0;
};

// The host the game talks to; null until one is set (actions then do nothing, questions
// answer ""). Setting a new one destroys the previous one.
Host* getHost();
void setHost(std::unique_ptr<Host> host);

}  // namespace host
