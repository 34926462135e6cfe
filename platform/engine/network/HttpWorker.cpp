/*
 * Takes HTTP jobs from other threads and drives them all through one curl multi handle on a worker
 * thread. submit puts a job into queue_ and wakes the loop in run; startTransfer turns it into a
 * curl handle with its own Transfer, curl's callbacks fill that Transfer's result, and
 * finishTransfer hands the result to the completion. mutex_ guards queue_, garbage_ and stopping_,
 * while active_ and the transfers in it belong to the worker thread and need no lock. The total
 * and silence timeouts are checked here by abortSilentTransfers, not by curl.
 */
#include "engine/network/HttpWorker.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// How long the worker sleeps in curl at most before it looks at its queue and its silence clocks.
constexpr int kPollIntervalMs = 20;
constexpr long kMaxRedirects = 5;

// curl's global setup has to run before any handle is created. The static local runs it once per
// process, even when two workers are constructed on different threads at the same time.
void initCurlOnce() {
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)code;
}

bool hasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Used to spot a header by name, so "expect: 100-continue" matches the prefix "Expect:".
bool startsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        // tolower is undefined for negative values, which a plain char above 127 can be; hence the
        // casts.
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// A job that would put raw bytes into the request head is refused rather than sent.
std::string validate(const HttpJob& job) {
    if (job.url.empty()) {
        return "empty url";
    }
    if (hasLineBreak(job.url)) {
        return "url contains a line break";
    }
    for (const std::string& header : job.headers) {
        // curl sends a list entry as it stands, so "A: 1\r\nB: 2" would go out as two headers.
        if (hasLineBreak(header)) {
            return "header contains a line break";
        }
    }
    // Case matters: "get" is refused. startTransfer hands the name to curl unchanged for PUT and
    // DELETE, so a new method needs a look at its body rules there too.
    if (job.method != "GET" && job.method != "POST" && job.method != "PUT" &&
        job.method != "DELETE") {
        return "unknown request method " + job.method;
    }
    return {};
}

}  // namespace

// Everything one curl handle needs while it runs. curl keeps raw pointers to this object, to
// errorBuffer, to headerList and to the bytes of job.body, so a Transfer sits on the heap and must
// not move or die before its handle is done.
struct HttpWorker::Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpJob job;
    Completion completion;
    HttpResult result;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Clock::time_point started;
    Clock::time_point lastActivity;
    // Byte counts seen by the last onProgress call that found a change.
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    // Lets finishTransfer name the size limit instead of curl's general write error.
    bool tooLarge = false;

    // The handle goes before the list it still points at. If it was added to the multi handle, it
    // must have been removed from there first, as finishTransfer and the end of run do.
    ~Transfer() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headerList);
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        self->lastActivity = Clock::now();
        const std::size_t received = self->result.body.size() + self->result.droppedBytes;
        // Dropped bytes count as well, so a partly kept body still meets the limit. Reaching it
        // exactly is allowed: with a limit of 100 and 80 received, 20 more pass and 21 abort.
        if (received + bytes > self->job.maxResponseBytes) {
            self->tooLarge = true;
            return 0;  // makes curl abort with a write error
        }
        // The min keeps the unsigned subtraction from wrapping. With keptResponseBytes at 100, 80
        // stored and 50 arriving, room is 20, so 20 are kept and 30 counted as dropped; returning
        // the full 50 tells curl to carry on.
        const std::size_t room = self->job.keptResponseBytes -
                                 std::min(self->job.keptResponseBytes, self->result.body.size());
        const std::size_t kept = std::min(room, bytes);
        self->result.body.insert(self->result.body.end(), data, data + kept);
        self->result.droppedBytes += bytes - kept;
        return bytes;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        self->lastActivity = Clock::now();
        // curl delivers one header line per call without a terminating zero, so the length has to
        // be passed.
        std::string line(data, bytes);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        // A new status line starts a new response (interim 100, or a redirect being followed).
        if (line.compare(0, 5, "HTTP/") == 0) {
            self->result.headers.clear();
        } else if (!line.empty()) {
            self->result.headers.push_back(std::move(line));
        }
        return bytes;
    }

    // curl also calls this while nothing moves, so only a changed byte count renews lastActivity.
    // Returning 0 lets the transfer continue.
    static int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        auto* self = static_cast<Transfer*>(user);
        if (down != self->lastDown || up != self->lastUp) {
            self->lastDown = down;
            self->lastUp = up;
            self->lastActivity = Clock::now();
        }
        return 0;
    }

    // Whether the connection phase is over. Any sign will do: curl's own time mark, bytes moved in
    // either direction, or a header received.
    bool connected() const {
        curl_off_t pretransfer = 0;
        curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
        return pretransfer > 0 || lastUp > 0 || lastDown > 0 || !result.headers.empty();
    }
};

HttpWorker::HttpWorker(Limits limits) : limits_(limits) {
    initCurlOnce();
    multi_ = curl_multi_init();
    // Started last, as run uses multi_ and the other members at once.
    thread_ = std::thread([this] { run(); });
}

HttpWorker::~HttpWorker() {
    // The worker must have ended before the multi handle it uses is freed.
    stop();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

bool HttpWorker::submit(HttpJob job, Completion completion) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || queue_.size() >= limits_.maxQueued) {
            return false;
        }
        queue_.push_back(Pending{std::move(job), std::move(completion)});
    }
    // The worker sleeps in one of two places: on wake_ when it has no transfers, in
    // curl_multi_poll when it has some. Both are woken, as the caller cannot tell which applies.
    wake_.notify_one();
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    return true;
}

void HttpWorker::dispose(std::vector<char> bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            return;  // freed here, as the worker is going
        }
        garbage_.push_back(std::move(bytes));
    }
    wake_.notify_one();
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

// Must not be called from a completion: those run on the worker thread, which would then join
// itself.
void HttpWorker::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (thread_.joinable()) {
        thread_.join();
    }
}

// One round takes work from the queue under the lock, then starts, advances, finishes and times
// out transfers without it, so completions may call submit.
void HttpWorker::run() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    for (;;) {
        std::vector<Pending> starting;
        std::vector<std::vector<char>> garbage;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (active_.empty()) {
                // Sleeps without a time limit only while no transfer is active; otherwise the poll
                // at the end of the round does the waiting.
                wake_.wait(lock,
                           [this] { return stopping_ || !queue_.empty() || !garbage_.empty(); });
            }
            if (stopping_) {
                break;
            }
            garbage.swap(garbage_);
            // Jobs about to start count as well: with maxActive 8 and 6 active, at most 2 are
            // taken and the rest stay queued.
            while (active_.size() + starting.size() < limits_.maxActive && !queue_.empty()) {
                starting.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        garbage.clear();  // outside the lock
        for (Pending& pending : starting) {
            startTransfer(std::move(pending));
        }
        // Reached when the wake-up was only for garbage, or when every job just taken failed to
        // start.
        if (active_.empty()) {
            continue;
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // The result code is passed by value because finishTransfer removes the handle, after
            // which curl's message is no longer valid.
            finishTransfer(transfer, message->data.result);
        }
        abortSilentTransfers();
        if (!active_.empty()) {
            // Returns early on socket activity or curl_multi_wakeup.
            curl_multi_poll(multi, nullptr, 0, kPollIntervalMs, nullptr);
        }
    }

    // Stopped: nothing completes any more.
    for (const std::unique_ptr<Transfer>& transfer : active_) {
        // Each handle leaves the multi handle before its Transfer cleans it up.
        curl_multi_remove_handle(multi, transfer->easy);
    }
    active_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    garbage_.clear();
}

// Sets up one curl handle and makes it active. Failures on the way call the completion straight
// from here, and the Transfer then frees whatever it already holds.
void HttpWorker::startTransfer(Pending pending) {
    auto transfer = std::make_unique<Transfer>();
    transfer->job = std::move(pending.job);
    transfer->completion = std::move(pending.completion);

    const std::string invalid = validate(transfer->job);
    if (!invalid.empty()) {
        transfer->result.error = invalid;
        transfer->completion(std::move(transfer->result));
        return;
    }

    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        transfer->result.error = "could not create a transfer";
        transfer->completion(std::move(transfer->result));
        return;
    }
    transfer->easy = easy;
    const HttpJob& job = transfer->job;

    // run gets the Transfer back from a finished handle through this pointer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    // Keeps curl from using signals for timeouts, which does not work well in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same protocols, so a server cannot send the transfer on to another
    // scheme.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    // Certificates are always checked; there is deliberately no switch to turn that off.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, job.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // At least 1 ms, because 0 would select curl's default connect timeout.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, job.connectTimeout.count())));

    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    // curl calls the progress function only when NOPROGRESS is off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    bool hasExpect = false;
    for (const std::string& header : job.headers) {
        transfer->headerList = curl_slist_append(transfer->headerList, header.c_str());
        hasExpect = hasExpect || startsWithNoCase(header, "Expect:");
    }
    if (!hasExpect) {
        // No "100 Continue" round trip: servers that do not know it would stall the body.
        transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
    }
    // curl keeps the pointer, not a copy; the list is freed in ~Transfer.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);

    // A POST or PUT without data still sends an empty body, while GET and DELETE send one only
    // when the job has bytes.
    const bool sendsBody = job.method == "POST" || job.method == "PUT" || !job.body.empty();
    if (job.method == "GET" && job.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (job.method != "POST") {
            // Changes only the method word. POST needs none, as setting POSTFIELDS below already
            // selects it.
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, job.method.c_str());
        }
        if (sendsBody) {
            // The size is given because the body may contain zero bytes, and set first so that
            // curl does not measure it as a string.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(job.body.size()));
            // curl does not copy the body; it reads it from transfer->job. An empty vector may
            // return a null pointer, so a literal stands in for it.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
        }
    }

    transfer->started = Clock::now();
    transfer->lastActivity = transfer->started;
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        transfer->result.error = "could not start the transfer";
        transfer->completion(std::move(transfer->result));
        return;
    }
    active_.push_back(std::move(transfer));
}

// Ends an active transfer, whether curl reported it done or a timeout gave it up, and destroys it;
// the pointer is dead once this returns.
void HttpWorker::finishTransfer(Transfer* transfer, int curlCode) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
    HttpResult& result = transfer->result;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
    const auto code = static_cast<CURLcode>(curlCode);
    // Tested first, since the abort in onBody also sets a curl error code.
    if (transfer->tooLarge) {
        result.error =
            "response larger than " + std::to_string(transfer->job.maxResponseBytes) + " bytes";
    } else if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
        if (transfer->errorBuffer[0] != '\0') {
            result.error += ": ";
            result.error += transfer->errorBuffer;
        }
    } else if (result.responseCode < 200 || result.responseCode > 299) {
        // Such an answer keeps its headers and body, so the caller can read an error page. A
        // redirect that was not followed lands here too.
        result.error = "HTTP status " + std::to_string(result.responseCode);
    } else {
        result.succeeded = true;
    }
    if (code != CURLE_OK || transfer->tooLarge) {
        // A cut-off body is no answer; its memory is freed here, not on the main thread.
        std::vector<char>().swap(result.body);
    }

    auto found = std::find_if(active_.begin(), active_.end(),
                              [transfer](const auto& item) { return item.get() == transfer; });
    // Taken out of active_ before the completion runs, so the list no longer holds a finished
    // transfer; owned frees it at the end.
    std::unique_ptr<Transfer> owned = std::move(*found);
    active_.erase(found);
    owned->completion(std::move(owned->result));
}

// Gives up transfers that ran past their total time or fell silent. They are collected first
// because finishTransfer erases from active_, which would upset the loop.
void HttpWorker::abortSilentTransfers() {
    const Clock::time_point now = Clock::now();
    std::vector<Transfer*> silent;
    std::vector<Transfer*> late;
    for (const std::unique_ptr<Transfer>& transfer : active_) {
        const auto total = transfer->job.totalTimeout;
        if (total.count() > 0 && now - transfer->started > total) {
            late.push_back(transfer.get());
            // Keeps a transfer out of the second list; finishing it twice would use a freed
            // object.
            continue;
        }
        // Silence during the connection phase does not count until the connect timeout has passed.
        const bool pastConnect =
            transfer->connected() || now - transfer->started > transfer->job.connectTimeout;
        if (pastConnect && now - transfer->lastActivity > transfer->job.readTimeout) {
            silent.push_back(transfer.get());
        }
    }
    for (Transfer* transfer : late) {
        // finishTransfer appends this text to curl's own timeout message.
        std::snprintf(transfer->errorBuffer, sizeof transfer->errorBuffer,
                      "no complete answer within %lld ms",
                      static_cast<long long>(transfer->job.totalTimeout.count()));
        finishTransfer(transfer, CURLE_OPERATION_TIMEDOUT);
    }
    for (Transfer* transfer : silent) {
        std::snprintf(transfer->errorBuffer, sizeof transfer->errorBuffer,
                      "no data from the server for %lld ms",
                      static_cast<long long>(transfer->job.readTimeout.count()));
        finishTransfer(transfer, CURLE_OPERATION_TIMEDOUT);
    }
}

}  // namespace engine
