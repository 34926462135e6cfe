#include "engine/network/HttpClient.h"

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/base/Log.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/network/HttpWorker.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace {

constexpr const char* kLogTag = "HttpClient";

HttpClient*& instanceSlot() {
    static HttpClient* instance = nullptr;
    return instance;
}

}  // namespace

// Requests waiting for their callbacks, by id. Touched on the main thread only; shared with the
// queued main-thread calls so that they can tell when the client has gone.
struct HttpClient::InFlight {
    HttpClient* client = nullptr;
    std::unordered_map<std::uint64_t, RefPtr<HttpRequest>> requests;

    void deliver(std::uint64_t id, HttpResult result) {
        auto found = requests.find(id);
        if (client == nullptr || found == requests.end()) {
            return;
        }
        RefPtr<HttpRequest> request = std::move(found->second);
        requests.erase(found);
        if (!result.succeeded) {
            const std::string target =
                request->isUrlLogged() ? request->getUrl() : "request " + request->getTag();
            ENGINE_LOGD(kLogTag, "%s %s: %s", HttpRequest::typeName(request->getRequestType()),
                        target.c_str(), result.error.c_str());
        }
        auto* raw = new HttpResponse(request.get(), std::move(result));
        RefPtr<HttpResponse> response(raw);
        raw->release();
        // A copy, so that a callback which replaces itself on the request stays alive while it
        // runs.
        const HttpRequest::Callback callback = request->getResponseCallback();
        if (callback) {
            callback(client, response.get());
        }
        // Freeing megabytes takes long enough to show in the frame: the worker does it.
        if (response->getReferenceCount() == 1 &&
            response->getResponseData().capacity() >= HttpClient::kFreeOffMainThreadBytes &&
            client->worker_) {
            client->worker_->dispose(response->releaseResponseData());
        }
    }
};

HttpClient* HttpClient::getInstance() {
    HttpClient*& instance = instanceSlot();
    if (instance == nullptr) {
        instance = new HttpClient();
        // The worker must not outlive main(): join it on the way out.
        static const bool joinedAtExit = std::atexit(&HttpClient::destroyInstance) == 0;
        (void)joinedAtExit;
    }
    return instance;
}

void HttpClient::destroyInstance() {
    HttpClient*& instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

HttpClient::HttpClient() : inFlight_(std::make_shared<InFlight>()) {
    inFlight_->client = this;
}

HttpClient::~HttpClient() {
    if (worker_) {
        worker_->stop();  // after this no completion runs, so nothing more gets queued
    }
    inFlight_->client = nullptr;
    inFlight_->requests.clear();
}

std::size_t HttpClient::getPendingCount() const {
    return inFlight_->requests.size();
}

void HttpClient::send(HttpRequest* request) {
    if (request == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s", "send", "no request");
        return;
    }
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const std::uint64_t id = nextId_++;
    inFlight_->requests.emplace(id, RefPtr<HttpRequest>(request));

    HttpJob job;
    job.method = HttpRequest::typeName(request->getRequestType());
    job.url = request->getUrl();
    job.headers = request->getHeaders();
    job.body = request->getRequestData();
    job.connectTimeout = connectTimeout_;
    job.readTimeout = readTimeout_;
    job.totalTimeout = request->getTimeout().count() > 0 ? request->getTimeout() : requestTimeout_;
    if (request->getResponseLimit() > 0) {
        job.keptResponseBytes = request->getResponseLimit();
    }
    job.followRedirects = request->getFollowRedirects();

    std::shared_ptr<InFlight> inFlight = inFlight_;
    auto deliverLater = [scheduler, inFlight, id](HttpResult result) {
        scheduler->runOnMainThread([inFlight, id, result = std::move(result)]() mutable {
            inFlight->deliver(id, std::move(result));
        });
    };

    if (!worker_) {
        worker_ = std::make_unique<HttpWorker>(
            HttpWorker::Limits{kMaxQueuedRequests, kMaxConcurrentRequests});
    }
    if (!worker_->submit(std::move(job), deliverLater)) {
        HttpResult refused;
        refused.error = "too many requests waiting";
        deliverLater(std::move(refused));
    }
}

}  // namespace engine
