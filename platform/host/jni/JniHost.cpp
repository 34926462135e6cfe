/*
 * Carries the game's calls to static Java methods over JNI and binds the library's entry points to
 * their Java classes. An outgoing call gets this thread's environment, looks up the class and
 * method through caches held in the object, turns its texts into local strings, runs the method
 * and reports a Java throw as failure. A missing environment, class or method ends the call before
 * the Java method runs. The two register functions are static and touch no cache, so they need no
 * object. The caches have no lock, so calls on one object must not overlap.
 */
#include "host/jni/JniHost.h"

#include <utility>

#include "engine/base/Log.h"
#include "host/jni/JniEntryPoints.h"
#include "host/jni/JniStrings.h"

namespace host {

namespace {

constexpr const char* kLogTag = "ZTUtils";

// Local references made on a thread the VM did not start live until the thread detaches, so
// every call deletes its own.
class LocalString {
public:
    // A local reference belongs to the thread of its env, so the object must be created and
    // destroyed on the same thread.
    LocalString(JNIEnv* env, const std::string& text)
        : env_(env), ref_(jni::newString(env, text)) {}
    ~LocalString() {
        if (ref_ != nullptr) {
            env_->DeleteLocalRef(ref_);
        }
    }
    // A copy would delete the same reference a second time.
    LocalString(const LocalString&) = delete;
    LocalString& operator=(const LocalString&) = delete;
    jstring get() const { return ref_; }

private:
    JNIEnv* env_;
    jstring ref_;
};

}  // namespace

JniHost::JniHost(JavaVM* vm, Settings settings) : vm_(vm), settings_(std::move(settings)) {}

JniHost::~JniHost() {
    // Global references last until they are deleted, so the destructor needs an environment and
    // may attach the current thread to get one. Method IDs are not references and need no release.
    JNIEnv* e = env();
    if (e == nullptr) {
        return;
    }
    if (hostClass_ != nullptr) {
        e->DeleteGlobalRef(hostClass_);
    }
    if (activityClass_ != nullptr) {
        e->DeleteGlobalRef(activityClass_);
    }
}

bool JniHost::registerNatives(JNIEnv* env) {
    jclass cls = env->FindClass(kHostClass);
    if (cls == nullptr) {
        // A failed FindClass leaves a Java exception pending, and most JNI calls are illegal until
        // it is cleared.
        env->ExceptionClear();
        ENGINE_LOGD(kLogTag, "%s: %s", "registerNatives", "no host class");
        return false;
    }
    // Names and signatures must match the Java declarations exactly. (ILjava/lang/String;I)V reads
    // as int, String, int, returning void: the entry point's parameters after env and cls.
    const JNINativeMethod methods[] = {
        {const_cast<char*>("cppcallback"), const_cast<char*>("(ILjava/lang/String;I)V"),
         reinterpret_cast<void*>(&Java_zt_utils_ZTUtils_cppcallback)},
        {const_cast<char*>("javaActionRetString"), const_cast<char*>("(I)Ljava/lang/String;"),
         reinterpret_cast<void*>(&Java_zt_utils_ZTUtils_javaActionRetString)},
    };
    // The count must equal the number of entries above; a larger one would read past the array.
    const bool ok = env->RegisterNatives(cls, methods, 2) == JNI_OK;
    if (!ok) {
        env->ExceptionClear();
        ENGINE_LOGD(kLogTag, "%s: %s", "registerNatives", "host class lacks the native methods");
    }
    env->DeleteLocalRef(cls);
    return ok;
}

bool JniHost::registerLifecycleNatives(JNIEnv* env) {
    jclass cls = env->FindClass(kLifecycleClass);
    if (cls == nullptr) {
        env->ExceptionClear();
        ENGINE_LOGD(kLogTag, "%s: %s", "registerLifecycleNatives", "no lifecycle class");
        return false;
    }
    // ()Z returns a jboolean and ()V nothing; a changed return type needs a changed signature here
    // and in the Java class.
    const JNINativeMethod methods[] = {
        {const_cast<char*>("nativeLaunched"), const_cast<char*>("()Z"),
         reinterpret_cast<void*>(&Java_crumbvale_app_AppLifecycle_nativeLaunched)},
        {const_cast<char*>("nativeEnterBackground"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&Java_crumbvale_app_AppLifecycle_nativeEnterBackground)},
        {const_cast<char*>("nativeEnterForeground"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&Java_crumbvale_app_AppLifecycle_nativeEnterForeground)},
    };
    const bool ok = env->RegisterNatives(cls, methods, 3) == JNI_OK;
    if (!ok) {
        env->ExceptionClear();
        ENGINE_LOGD(kLogTag, "%s: %s", "registerLifecycleNatives",
                    "lifecycle class lacks the native methods");
    }
    env->DeleteLocalRef(cls);
    return ok;
}

JNIEnv* JniHost::env() {
    if (vm_ == nullptr) {
        return nullptr;
    }
    void* found = nullptr;
    const jint status = vm_->GetEnv(&found, JNI_VERSION_1_6);
    if (status == JNI_OK) {
        return static_cast<JNIEnv*>(found);
    }
    // GetEnv reports JNI_EDETACHED on a thread the VM does not know yet, and only that status
    // leads to an attach. Any other failure, such as an unsupported version, ends in null.
    if (status == JNI_EDETACHED &&
        vm_->AttachCurrentThread(reinterpret_cast<void**>(&found), nullptr) == JNI_OK) {
        return static_cast<JNIEnv*>(found);
    }
    ENGINE_LOGD(kLogTag, "%s: %s", "JniHost", "no VM environment on this thread");
    return nullptr;
}

bool JniHost::clearException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) {
        return false;
    }
    // Has to follow the Java call directly, before other JNI work, because the exception stays
    // pending until it is cleared here.
    env->ExceptionClear();
    ENGINE_LOGD(kLogTag, "%s: %s", what, "the host threw");
    return true;
}

jclass JniHost::findClass(JNIEnv* env, const std::string& name, jclass& cache) {
    // An empty name gives null without a log line, which is how an empty activityClass turns
    // social events off. A failed lookup leaves the cache null, so the next call searches and logs
    // again.
    if (cache != nullptr || name.empty()) {
        return cache;
    }
    jclass local = env->FindClass(name.c_str());
    if (local == nullptr) {
        env->ExceptionClear();
        // The activity's class path is a setting: the log does not name it.
        ENGINE_LOGD(kLogTag, "%s: %s", "JniHost", "a host class is missing");
        return nullptr;
    }
    // The local reference is not valid beyond the current native call, so only a global one can be
    // kept in the cache.
    cache = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return cache;
}

jmethodID JniHost::findStaticMethod(JNIEnv* env, jclass cls, const char* name,
                                    const char* signature, jmethodID& cache) {
    // A null class is accepted, so callers pass on findClass's result and test only the method. A
    // cached ID stays valid because the global reference keeps its class loaded.
    if (cache != nullptr || cls == nullptr) {
        return cache;
    }
    cache = env->GetStaticMethodID(cls, name, signature);
    if (cache == nullptr) {
        env->ExceptionClear();
        ENGINE_LOGD(kLogTag, "%s: no method %s%s", "JniHost", name, signature);
    }
    return cache;
}

bool JniHost::actionVoid(int code, const std::string& text) {
    JNIEnv* e = env();
    if (e == nullptr) {
        return false;
    }
    jclass cls = findClass(e, kHostClass, hostClass_);
    jmethodID method =
        findStaticMethod(e, cls, "cpp_actionvoid", "(ILjava/lang/String;)V", actionVoid_);
    if (method == nullptr) {
        return false;
    }
    LocalString jtext(e, text);
    e->CallStaticVoidMethod(cls, method, static_cast<jint>(code), jtext.get());
    // True means that the Java method returned without throwing; it says nothing about what the
    // action achieved.
    return !clearException(e, "cpp_actionvoid");
}

bool JniHost::actionVoidCallback(int code, int value, const std::string& text) {
    JNIEnv* e = env();
    if (e == nullptr) {
        return false;
    }
    jclass cls = findClass(e, kHostClass, hostClass_);
    // The two leading ints are code and then value; swapping them would still match the signature.
    jmethodID method = findStaticMethod(e, cls, "cpp_actionvoid_callback",
                                        "(IILjava/lang/String;)V", actionVoidCallback_);
    if (method == nullptr) {
        return false;
    }
    LocalString jtext(e, text);
    e->CallStaticVoidMethod(cls, method, static_cast<jint>(code), static_cast<jint>(value),
                            jtext.get());
    return !clearException(e, "cpp_actionvoid_callback");
}

// An empty result can mean a failed call, a null answer or a truly empty text; the caller cannot
// tell them apart.
std::string JniHost::actionRetString(int code, const std::string& text) {
    JNIEnv* e = env();
    if (e == nullptr) {
        return {};
    }
    jclass cls = findClass(e, kHostClass, hostClass_);
    jmethodID method =
        findStaticMethod(e, cls, "cpp_action_retstring", "(ILjava/lang/String;)Ljava/lang/String;",
                         actionRetString_);
    if (method == nullptr) {
        return {};
    }
    LocalString jtext(e, text);
    auto answer = static_cast<jstring>(
        e->CallStaticObjectMethod(cls, method, static_cast<jint>(code), jtext.get()));
    // The exception check comes before the answer is read, since string functions may not run
    // while an exception is pending.
    if (clearException(e, "cpp_action_retstring")) {
        return {};
    }
    std::string result = jni::toUtf8(e, answer);
    if (answer != nullptr) {
        e->DeleteLocalRef(answer);
    }
    return result;
}

bool JniHost::logSocialEvent(const std::string& name, const std::string& params) {
    JNIEnv* e = env();
    if (e == nullptr) {
        return false;
    }
    // This class comes from the settings and has its own cache, so it is looked up separately from
    // the host class. JNI wants slashes in the name, not dots.
    jclass cls = findClass(e, settings_.activityClass, activityClass_);
    jmethodID method = findStaticMethod(
        e, cls, "logFacebookEvent", "(Ljava/lang/String;Ljava/lang/String;)V", logFacebookEvent_);
    if (method == nullptr) {
        return false;
    }
    LocalString jname(e, name);
    LocalString jparams(e, params);
    e->CallStaticVoidMethod(cls, method, jname.get(), jparams.get());
    return !clearException(e, "logFacebookEvent");
}

}  // namespace host
