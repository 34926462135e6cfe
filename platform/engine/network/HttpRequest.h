#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

// What to send and whom to tell. Filled in on the main thread and handed to HttpClient::send;
// the client copies what the worker needs, so changing a request after sending changes nothing.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE };
    // Runs on the main thread, once, with the answer or the failure.
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    static HttpRequest* create();

    Type getRequestType() const { return type_; }
    void setRequestType(Type type) { type_ = type; }

    const std::string& getUrl() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }

    // Whole header lines, "Name: value" ("Content-Type:application/json").
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }

    const std::vector<char>& getRequestData() const { return body_; }
    void setRequestData(const char* data, std::size_t length);
    void setRequestData(const std::string& data) { setRequestData(data.data(), data.size()); }

    const std::string& getTag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    const Callback& getResponseCallback() const { return callback_; }
    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }

    void* getUserData() const { return userData_; }
    void setUserData(void* userData) { userData_ = userData; }

    // Redirects are not followed unless asked for; then only to http or https, a few hops.
    bool getFollowRedirects() const { return followRedirects_; }
    void setFollowRedirects(bool follow) { followRedirects_ = follow; }

    // An address that is a setting kept out of logs (a tracking service): failures name the tag.
    bool isUrlLogged() const { return urlLogged_; }
    void setUrlLogged(bool logged) { urlLogged_ = logged; }

    // Longest the whole request may take, however steadily the server answers; 0 (the default)
    // takes the client's.
    std::chrono::milliseconds getTimeout() const { return timeout_; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // Bytes of the answer's body kept for the callback; the rest is dropped as it arrives (the
    // response says how much). 0 (the default) keeps up to the client's limit.
    std::size_t getResponseLimit() const { return responseLimit_; }
    void setResponseLimit(std::size_t bytes) { responseLimit_ = bytes; }

    static const char* typeName(Type type);

private:
    friend class engine::Creator;
    HttpRequest() = default;

    Type type_ = Type::GET;
    std::string url_;
    std::vector<std::string> headers_;
    std::vector<char> body_;
    std::string tag_;
    Callback callback_;
    void* userData_ = nullptr;
    bool followRedirects_ = false;
    bool urlLogged_ = true;
    std::chrono::milliseconds timeout_{0};
    std::size_t responseLimit_ = 0;
};

}  // namespace engine
