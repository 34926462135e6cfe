#pragma once

// Shared by the data tests: a private temporary folder, a log recorder, and a child process
// (this same test program, re-run on one test) that the parent can kill at a random moment.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

extern char** environ;

namespace datatest {

// The child writes one decimal number and a newline per completed step to this descriptor.
constexpr int kAckFd = 3;
constexpr const char* kChildModeEnv = "CRUMBVALE_DATA_CHILD";
constexpr const char* kChildDirEnv = "CRUMBVALE_DATA_CHILD_DIR";

class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/crumbvale-data-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) != nullptr) {
            path_ = std::string(buf.data()) + "/";
        }
    }
    ~TempFolder() {
        if (!path_.empty()) {
            engine::FileUtils::getInstance()->removeDirectory(path_);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Always ends in "/".
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// Records every log line while alive.
class LogRecorder {
public:
    LogRecorder() {
        engine::setLogSink([this](engine::LogPriority, const std::string& tag,
                                  const std::string& text) { lines.push_back(tag + ": " + text); });
    }
    ~LogRecorder() { engine::setLogSink({}); }
    std::string joined() const {
        std::string all;
        for (const std::string& line : lines) {
            all += line + "\n";
        }
        return all;
    }

    std::vector<std::string> lines;
};

// Writes an acknowledgement from the child side; dies quietly with the parent (SIGPIPE).
inline void acknowledge(long long step) {
    std::string line = std::to_string(step) + "\n";
    if (::write(kAckFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::_Exit(1);
    }
}

class ChildProcess {
public:
    // Starts this program with only `testName` selected and the two variables set.
    ChildProcess(const std::string& testName, const std::string& mode, const std::string& dir) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        readFd_ = fds[0];
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "CRUMBVALE_DATA_CHILD", 20) != 0) {
                env.push_back(*e);
            }
        }
        env.push_back(std::string(kChildModeEnv) + "=" + mode);
        env.push_back(std::string(kChildDirEnv) + "=" + dir);
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=" + testName;
        std::string quiet = "--gtest_brief=1";
        char* argv[] = {self.data(), filter.data(), quiet.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], kAckFd);
        if (::posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv, envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
    }
    ~ChildProcess() {
        killNow();
        if (readFd_ >= 0) {
            ::close(readFd_);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0 && readFd_ >= 0; }

    // Blocks until `count` more steps are acknowledged; false if the child ended first.
    bool waitForAcks(int count) {
        while (count > 0) {
            int got = readSome();
            if (got < 0) {
                return false;
            }
            count -= got;
        }
        return true;
    }

    // SIGKILL, reap, and take in the steps it acknowledged before dying.
    void killNow() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            while (readSome() > 0) {
            }
        }
    }

    long long lastAck() const { return lastAck_; }

private:
    // Number of complete lines read, -1 at end of file.
    int readSome() {
        char buf[256];
        ssize_t n = ::read(readFd_, buf, sizeof buf);
        if (n <= 0) {
            return -1;
        }
        int lines = 0;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                lastAck_ = std::atoll(partial_.c_str());
                partial_.clear();
                ++lines;
            } else {
                partial_ += buf[i];
            }
        }
        return lines;
    }

    pid_t pid_ = -1;
    int readFd_ = -1;
    std::string partial_;
    long long lastAck_ = -1;
};

}  // namespace datatest
