#pragma once

// One process-wide instance of T, made on first use and destroyed at process exit.
// Main thread only, like everything that uses it.
template <typename T>
class Singleton {
public:
    static T* getInstance() {
        static T instance;
        return &instance;
    }
    static T* instance() { return getInstance(); }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};
