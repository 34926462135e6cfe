#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"

namespace engine {

struct HttpResult;

// The outcome of one request, handed to its callback on the main thread.
class HttpResponse : public Ref {
public:
    HttpResponse(HttpRequest* request, HttpResult result);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_.get(); }

    // True only when the transfer completed with a 2xx status.
    bool isSucceed() const { return succeeded_; }
    // The server's status, 0 when no answer arrived.
    long getResponseCode() const { return responseCode_; }
    // Header lines of the answer, without line ends.
    const std::vector<std::string>& getResponseHeaders() const { return headers_; }
    // Value of the first header with that name (any case), "" when absent.
    std::string getResponseHeader(const std::string& name) const;
    const std::vector<char>& getResponseData() const { return body_; }
    std::string getResponseDataString() const { return std::string(body_.begin(), body_.end()); }
    // True when the request's response limit cut the body; the bytes past it were dropped.
    bool isResponseTruncated() const { return droppedBytes_ > 0; }
    std::size_t getDroppedByteCount() const { return droppedBytes_; }
    // Hands the body over and leaves it empty (the client frees large bodies off the main thread).
    std::vector<char> releaseResponseData();
    // Why it failed; "" on success.
    const std::string& getErrorBuffer() const { return error_; }

private:
    RefPtr<HttpRequest> request_;
    bool succeeded_ = false;
    long responseCode_ = 0;
    std::vector<std::string> headers_;
    std::vector<char> body_;
    std::size_t droppedBytes_ = 0;
    std::string error_;
};

}  // namespace engine
