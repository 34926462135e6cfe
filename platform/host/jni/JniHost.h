#pragma once

#include <jni.h>

#include <string>

#include "host/Host.h"

namespace host {

// The host on the phone: the static methods of the host class, reached through the VM.
//   "cpp_actionvoid"          (ILjava/lang/String;)V
//   "cpp_actionvoid_callback" (IILjava/lang/String;)V
//   "cpp_action_retstring"    (ILjava/lang/String;)Ljava/lang/String;
// and the activity's static "logFacebookEvent" (Ljava/lang/String;Ljava/lang/String;)V.
// A class or method that cannot be found makes the call do nothing (questions answer ""); an
// exception thrown on the Java side is cleared and logged. Called on the main thread, which is
// attached to the VM on first use.
class JniHost : public Host {
public:
    static constexpr const char* kHostClass = "zt/utils/ZTUtils";

    struct Settings {
        // The activity class for social analytics ("" = none), e.g. "org/example/AppActivity".
        std::string activityClass;
    };

    JniHost(JavaVM* vm, Settings settings);
    ~JniHost() override;
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    // Binds the host class's two native methods to this library's entry points, for a VM that
    // does not find them by name in the loaded library. False (and the exception cleared) when
    // the class or a method is missing.
    static bool registerNatives(JNIEnv* env);
    // The same for the activity's lifecycle class and its three entry points.
    static constexpr const char* kLifecycleClass = "crumbvale/app/AppLifecycle";
    static bool registerLifecycleNatives(JNIEnv* env);

    bool actionVoid(int code, const std::string& text) override;
    bool actionVoidCallback(int code, int value, const std::string& text) override;
    std::string actionRetString(int code, const std::string& text) override;
    bool logSocialEvent(const std::string& name, const std::string& params) override;

private:
    JNIEnv* env();
    // The class as a global reference, looked up until found once.
    jclass findClass(JNIEnv* env, const std::string& name, jclass& cache);
    jmethodID findStaticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature,
                               jmethodID& cache);
    // Clears a pending Java exception; true when there was one.
    bool clearException(JNIEnv* env, const char* what);

    JavaVM* vm_;
    Settings settings_;
    jclass hostClass_ = nullptr;
    jclass activityClass_ = nullptr;
    jmethodID actionVoid_ = nullptr;
    jmethodID actionVoidCallback_ = nullptr;
    jmethodID actionRetString_ = nullptr;
    jmethodID logFacebookEvent_ = nullptr;
};

}  // namespace host
