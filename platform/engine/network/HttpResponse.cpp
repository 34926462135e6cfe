/*
 * Takes over a finished transfer's result, moving headers and body rather than copying them, and
 * finds headers by name.
 */
#include "engine/network/HttpResponse.h"

#include <cctype>

#include "engine/network/HttpWorker.h"

namespace engine {

HttpResponse::HttpResponse(HttpRequest* request, HttpResult result)
    : request_(request),
      succeeded_(result.succeeded),
      responseCode_(result.responseCode),
      headers_(std::move(result.headers)),
      body_(std::move(result.body)),
      droppedBytes_(result.droppedBytes),
      error_(std::move(result.error)) {}

HttpResponse::~HttpResponse() = default;

std::vector<char> HttpResponse::releaseResponseData() {
    std::vector<char> body;
    // Swapping leaves body_ empty and hands its storage to the caller, so HttpClient can have the
    // worker free it.
    body.swap(body_);
    return body;
}

std::string HttpResponse::getResponseHeader(const std::string& name) const {
    for (const std::string& line : headers_) {
        const std::size_t colon = line.find(':');
        // For "ETag" the colon must be at 4; a line without one gives npos and is skipped.
        if (colon != name.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < colon && same; ++i) {
            // tolower is undefined for negative char values, hence the casts.
            same = std::tolower(static_cast<unsigned char>(line[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        }
        if (same) {
            std::size_t start = colon + 1;
            while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) {
                ++start;
            }
            return line.substr(start);
        }
    }
    // An absent header and an empty value look alike.
    return {};
}

}  // namespace engine
