/*
 * Plays the far end of an HTTP conversation over real loopback sockets. One acceptor thread polls
 * the listener and starts a thread per client, which reads the head and body, stores the request,
 * asks the handler for a reply and acts it out. The request list and the thread list are shared
 * under one mutex, while an atomic flag tells the loops to finish. Destruction sets that flag,
 * then joins the acceptor and after it the connection threads. Two smaller classes hold ports
 * where a connection is refused or goes unanswered.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the client's tests. It listens on a free port, serves
// every connection on its own thread, records each request and answers as the test's handler
// says: with a status, headers and body, after a delay, by closing, or by saying nothing. Every
// wait is bounded, so a test that goes wrong still ends.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LoopbackSocket.h"

namespace engine::testing {

class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        // Value of the first header with that name (any case), "" when absent.
        std::string header(const std::string& name) const {
            for (const auto& [key, value] : headers) {
                if (sameNoCase(key, name)) {
                    return value;
                }
            }
            return {};
        }
    };

    // What the handler wants done with the connection; the defaults give an empty 200 answer. The
    // delay is waited out in all three modes, so it also postpones a close.
    struct Reply {
        enum class Mode { Answer, Close, Silent };
        Mode mode = Mode::Answer;
        int status = 200;
        std::string reason = "OK";
        std::vector<std::string> headers;
        std::string body;
        std::chrono::milliseconds delay{0};  // before the answer is written
        // When set, the answer goes out one byte at a time with this pause between bytes.
        std::chrono::milliseconds trickleEvery{0};
    };

    using Handler = std::function<Reply(const Request&)>;

    // No connection lives longer than this, whatever the handler asked for.
    static constexpr std::chrono::milliseconds kConnectionLimit{5000};

    explicit LoopbackHttpServer(Handler handler,
                                std::chrono::milliseconds connectionLimit = kConnectionLimit)
        : handler_(std::move(handler)), connectionLimit_(connectionLimit) {
        listener_ = openLoopbackSocket(64, port_);
        // Started in the body, when every member is already constructed: the new thread uses the
        // flag, the mutex and the thread list, which are declared after the listener, and needs
        // the listener open.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    ~LoopbackHttpServer() {
        stop_ = true;
        // The acceptor goes first: once it has ended, nothing can add to the thread list, so the
        // swap below takes every connection thread.
        acceptor_.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            connections.swap(connections_);
        }
        // Joined without holding the mutex, because a connection still in serve() may need it to
        // store its request.
        for (std::thread& connection : connections) {
            connection.join();
        }
        ::close(listener_);
    }

    std::uint16_t port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    static constexpr int kPollStepMs = 10;

    static bool sameNoCase(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(b[i]))) {
                return false;
            }
        }
        return true;
    }

    void acceptLoop() {
        while (!stop_) {
            pollfd entry{listener_, POLLIN, 0};
            // A timeout and a poll error are treated alike: go round and look at stop_ again.
            // Without the timeout an idle server could not be stopped.
            if (::poll(&entry, 1, kPollStepMs) <= 0) {
                continue;
            }
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            // The thread owns the client socket and closes it after serve() returns, so serve()
            // can return at any point without closing. Finished threads stay in the list until the
            // destructor joins them.
            connections_.emplace_back([this, client] {
                serve(client);
                ::close(client);
            });
        }
    }

    // Reads into `buffer` until `done` says so; false on close, stop or the connection limit.
    template <typename Done>
    bool readUntil(int client, std::string& buffer, Done done,
                   std::chrono::steady_clock::time_point deadline) {
        char chunk[4096];
        while (!done()) {
            if (stop_ || std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            pollfd entry{client, POLLIN, 0};
            if (::poll(&entry, 1, kPollStepMs) <= 0) {
                continue;
            }
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0) {
                return false;
            }
            buffer.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }

    void serve(int client) {
        const auto deadline = std::chrono::steady_clock::now() + connectionLimit_;
        std::string buffer;
        if (!readUntil(
                client, buffer, [&] { return buffer.find("\r\n\r\n") != std::string::npos; },
                deadline)) {
            return;
        }
        const std::size_t headEnd = buffer.find("\r\n\r\n");
        Request request = parseHead(buffer.substr(0, headEnd));
        // Without the header strtoul() finds no digits and gives 0, so the second read finishes at
        // once and the body is empty.
        const std::size_t bodyLength =
            std::strtoul(request.header("Content-Length").c_str(), nullptr, 10);
        // One recv() may bring the head together with part of the body, so the body is taken from
        // the same buffer, four bytes past the end of the head to skip "\r\n\r\n".
        const std::size_t bodyStart = headEnd + 4;
        if (!readUntil(
                client, buffer, [&] { return buffer.size() >= bodyStart + bodyLength; },
                deadline)) {
            return;
        }
        request.body = buffer.substr(bodyStart, bodyLength);
        {
            // Stored before the handler runs, so a test that has seen the answer also finds the
            // request here. A request cut off before its full body is not stored.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }

        const Reply reply = handler_(request);
        const auto answerAt = std::chrono::steady_clock::now() + reply.delay;
        while (!stop_ && std::chrono::steady_clock::now() < answerAt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollStepMs));
        }
        if (reply.mode == Reply::Mode::Close) {
            return;
        }
        if (reply.mode == Reply::Mode::Silent) {
            // Hold the line open until the client gives up (or the server stops).
            std::string ignored;
            // The condition never holds, so this ends when the client closes, the server stops or
            // the deadline passes; bytes that arrive are dropped.
            readUntil(
                client, ignored, [] { return false; }, deadline);
            return;
        }
        std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason +
                             "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                             "\r\nConnection: close\r\n";
        for (const std::string& header : reply.headers) {
            answer += header + "\r\n";
        }
        answer += "\r\n" + reply.body;
        std::size_t sent = 0;
        const bool trickle = reply.trickleEvery.count() > 0;
        while (sent < answer.size()) {
            if (trickle) {
                if (stop_ || std::chrono::steady_clock::now() > deadline) {
                    return;
                }
                std::this_thread::sleep_for(reply.trickleEvery);
            }
            // A trickled answer goes byte by byte from the status line on; otherwise send() gets
            // all that is left, and the loop resumes after a partial write.
            const std::size_t piece = trickle ? 1 : answer.size() - sent;
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
            // SIGPIPE would end the test process.
            const ssize_t wrote = ::send(client, answer.data() + sent, piece, MSG_NOSIGNAL);
            if (wrote <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(wrote);
        }
    }

    // Takes the head without its closing blank line. For "POST /track.do HTTP/1.1" the spaces are
    // at 4 and 14, so the target is the 14 - 4 - 1 = 9 characters from index 5.
    static Request parseHead(const std::string& head) {
        Request request;
        std::size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const std::size_t space1 = requestLine.find(' ');
        const std::size_t space2 = requestLine.find(' ', space1 + 1);
        request.method = requestLine.substr(0, space1);
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            // The last header has no line ending, so lineEnd is npos there; the length is then
            // huge, substr() clips it to the rest, and the loop ends.
            const std::string line = head.substr(start, lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) {
                continue;
            }
            std::size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ') {
                ++valueStart;
            }
            request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
        }
        return request;
    }

    // Called from the connection threads without a lock, possibly several at once, so state that a
    // handler changes needs its own protection.
    Handler handler_;
    std::chrono::milliseconds connectionLimit_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<Request> requests_;
};

// A port on loopback that refuses connections: bound but never listening, held for the lifetime.
class RefusingPort {
public:
    RefusingPort() { socket_ = openLoopbackSocket(kNotListening, port_); }
    ~RefusingPort() { ::close(socket_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int socket_ = -1;
    std::uint16_t port_ = 0;
};

// A port on loopback that never completes a connection: it listens with the smallest backlog,
// never accepts, and is filled up at once, so further connection attempts go unanswered.
class UnansweredPort {
public:
    UnansweredPort() {
        // On Linux a backlog of 0 still leaves room for one completed connection, which the
        // fillers have to take up.
        listener_ = openLoopbackSocket(0, port_);
        const sockaddr_in address = loopbackAddress(port_);
        for (int& filler : fillers_) {
            // Non-blocking, since connect() on a full queue would otherwise hang the constructor.
            // The results are ignored, as an attempt still in progress is expected here.
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
    }
    ~UnansweredPort() {
        for (int filler : fillers_) {
            ::close(filler);
        }
        ::close(listener_);
    }
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int listener_ = -1;
    // Stay open for the object's lifetime, so the queue remains full.
    int fillers_[3] = {-1, -1, -1};
    std::uint16_t port_ = 0;
};

}  // namespace engine::testing
