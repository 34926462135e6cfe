/*
 * Supplies the out-of-line parts of a request: creation, the body copy and the method name that
 * HttpClient::send puts in the job.
 */
#include "engine/network/HttpRequest.h"

namespace engine {

HttpRequest* HttpRequest::create() {
    auto* request = engine::create<HttpRequest>();
    return request;
}

void HttpRequest::setRequestData(const char* data, std::size_t length) {
    // Null empties the body whatever the length says.
    if (data == nullptr) {
        body_.clear();
        return;
    }
    body_.assign(data, data + length);
}

const char* HttpRequest::typeName(Type type) {
    switch (type) {
        case Type::GET:
            return "GET";
        case Type::POST:
            return "POST";
        case Type::PUT:
            return "PUT";
        case Type::DELETE:
            return "DELETE";
    }
    // Reached for values outside the enum.
    return "GET";
}

}  // namespace engine
