// The JNI host against a real VM and the test host class in tests/host/java (built with the
// tests). Not run under ThreadSanitizer: the VM's own threads are invisible to it.
#ifdef CRUMBVALE_HAVE_JNI

#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/testing/Harness.h"
#include "engine/base/Application.h"
#include "host/HostCallbacks.h"
#include "host/jni/JniEntryPoints.h"
#include "host/jni/JniHost.h"
#include "host/jni/JniStrings.h"
#include "zt/ZTUtils.h"

#if defined(__SANITIZE_THREAD__)
// GCC announces the sanitizer with a macro, Clang through __has_feature; either way the fixture
// sees one name.
#define CRUMBVALE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
// The feature test sits in a nested condition because a preprocessor that lacks __has_feature
// could not parse the call on the same line as the defined check.
#define CRUMBVALE_TSAN 1
#endif
#endif

// The VM keeps its own allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this hook up by its exact C name and reads one pattern per line; a leak
    // whose stack passes through a matching library is not reported.
    return "leak:libjvm.so\nleak:libjava.so\nleak:libjli.so\n";
}

namespace {

using engine::testing::Harness;

// One VM per process (a VM cannot be created twice); the test thread is attached by creation.
JavaVM* testVm() {
    // The static is initialised once, and a failure is kept as well: later tests get the same null
    // and fail in SetUp instead of trying to create a second VM.
    static JavaVM* vm = [] {
        // The option entries only point into these two strings, so both must live until
        // JNI_CreateJavaVM returns.
        std::string classPath = std::string("-Djava.class.path=") + CRUMBVALE_HOST_JAVA_CLASSES;
        // With this option the VM checks JNI calls as they are made, for instance for bad
        // references or calls made with an exception pending.
        std::string checks = "-Xcheck:jni";
        JavaVMOption options[2];
        options[0].optionString = classPath.data();
        options[1].optionString = checks.data();
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        // An option the VM does not know makes the creation fail instead of being dropped
        // silently.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
            return static_cast<JavaVM*>(nullptr);
        }
        // The natives are bound here, before any test can call a Java method that needs them. A
        // failed registration counts as a failed start, although the VM itself exists.
        if (!host::JniHost::registerNatives(env) || !host::JniHost::registerLifecycleNatives(env)) {
            return static_cast<JavaVM*>(nullptr);
        }
        return created;
    }();
    return vm;
}

// Connects a test to the shared VM. Calls towards Java are recorded by the host class and read
// back with takeReceived; reports from Java wait in a queue until harness.step() runs a frame,
// which passes them to the handler and so into delivered.
class JniHostTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef CRUMBVALE_TSAN
        // The skip leaves SetUp at once, but TearDown still runs, with env and cls null.
        GTEST_SKIP() << "the VM is not instrumented for ThreadSanitizer";
#endif
        vm = testVm();
        ASSERT_NE(vm, nullptr) << "could not start the Java VM";
        // A JNIEnv belongs to one thread. GetEnv succeeds here because creating the VM attached
        // the test thread.
        ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8), JNI_OK);
        cls = env->FindClass("zt/utils/ZTUtils");
        ASSERT_NE(cls, nullptr);
        // Reports still queued from an earlier test are dropped before the handler is set, so they
        // cannot end up in this test's list.
        host::clearHostCallbacks();
        host::setHostCallbackHandler(
            [this](const host::HostCallback& report) { delivered.push_back(report); });
        // The result is thrown away: the host class lives as long as the VM, so lines recorded
        // during an earlier test are drained here.
        takeReceived();
    }
    void TearDown() override {
        // The handler captures this fixture, so it is removed before the fixture goes away.
        host::setHostCallbackHandler(nullptr);
        host::clearHostCallbacks();
        if (env != nullptr && cls != nullptr) {
            env->DeleteLocalRef(cls);
        }
    }

    // The compiler cannot check the variable arguments against the signature, so callers must pass
    // exact JNI types, such as a jint for I. A failed assertion returns from this helper only; the
    // calling test goes on.
    void callStatic(const char* name, const char* signature, ...) {
        jmethodID method = env->GetStaticMethodID(cls, name, signature);
        ASSERT_NE(method, nullptr) << name;
        va_list args;
        va_start(args, signature);
        env->CallStaticVoidMethodV(cls, method, args);
        va_end(args);
        ASSERT_FALSE(env->ExceptionCheck()) << name;
    }

    // Sets the text the Java host returns for a question code; a code without an answer gets null.
    // The string is freed by hand because no return to Java releases local references made on this
    // thread.
    void setAnswer(int code, const std::string& answer) {
        jstring text = host::jni::newString(env, answer);
        callStatic("setAnswer", "(ILjava/lang/String;)V", static_cast<jint>(code), text);
        env->DeleteLocalRef(text);
    }

    // Waits until the host's threads have ended. All their reports are then queued, so the next
    // frame delivers the complete set.
    void joinJavaThreads() {
        callStatic("joinThreads", "()V");
    }

    std::vector<std::string> takeReceived() {
        jmethodID method = env->GetStaticMethodID(cls, "takeReceived", "()[Ljava/lang/String;");
        auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, method));
        // The exception is checked before the array is touched, as JNI allows few calls while one
        // is pending. The failure is added without an ASSERT, since those cannot be used in a
        // function that returns a value.
        if (env->ExceptionCheck() || array == nullptr) {
            env->ExceptionClear();
            ADD_FAILURE() << "takeReceived failed";
            return {};
        }
        std::vector<std::string> lines;
        const jsize count = env->GetArrayLength(array);
        for (jsize i = 0; i < count; ++i) {
            auto line = static_cast<jstring>(env->GetObjectArrayElement(array, i));
            lines.push_back(host::jni::toUtf8(env, line));
            // Released in every round, so the number of live local references does not grow with
            // the number of lines.
            env->DeleteLocalRef(line);
        }
        env->DeleteLocalRef(array);
        return lines;
    }

    Harness harness;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    std::vector<host::HostCallback> delivered;
};

TEST_F(JniHostTest, ActionsAndQuestionsReachTheHostClassByTheirExactMethods) {
    host::JniHost jniHost(vm, {"zt/utils/TestActivity"});
    setAnswer(18, "1.4.2");

    EXPECT_TRUE(jniHost.actionVoid(50, "m|86400.000000|1|"));
    EXPECT_TRUE(jniHost.actionVoid(12, "5,-2,-1,0,0,unit,0,0"));
    // Texts outside the basic plane and accents cross unchanged; broken UTF-8 arrives replaced.
    EXPECT_TRUE(jniHost.actionVoid(1, "Cr\xC3\xA8me \xF0\x9F\x8D\xAA"));
    // The byte FF can never occur in UTF-8. It arrives as the replacement character, the bytes EF
    // BF BD in the list below.
    EXPECT_TRUE(jniHost.actionVoid(1, std::string("bad \xFF end")));
    EXPECT_EQ(jniHost.actionRetString(18, ""), "1.4.2");
    EXPECT_EQ(jniHost.actionRetString(33, "x"), "");  // the host answers null
    EXPECT_TRUE(jniHost.logSocialEvent("Played game", "number||3"));

    // Each line is the kind of call, the code and the text, joined by single spaces. An empty text
    // therefore leaves a trailing space, as in the line for question 18.
    EXPECT_EQ(takeReceived(), (std::vector<std::string>{
                                  "void 50 m|86400.000000|1|",
                                  "void 12 5,-2,-1,0,0,unit,0,0",
                                  "void 1 Cr\xC3\xA8me \xF0\x9F\x8D\xAA",
                                  "void 1 bad \xEF\xBF\xBD end",
                                  "ask 18 ",
                                  "ask 33 x",
                                  "social Played game number||3",
                              }));
}

TEST_F(JniHostTest, AJavaExceptionOrAMissingActivityLeavesTheVmClean) {
    host::JniHost jniHost(vm, {"no/such/Activity"});
    // The Java method records the call and then throws, which is why the line still shows up
    // below. The host must report false and clear the exception, or the next JNI calls would be
    // made with it pending.
    EXPECT_FALSE(jniHost.actionVoid(999, "throws"));
    EXPECT_FALSE(env->ExceptionCheck());
    // Looking up an unknown class raises a Java exception too, so this path has to clear one as
    // well.
    EXPECT_FALSE(jniHost.logSocialEvent("event", ""));
    EXPECT_FALSE(env->ExceptionCheck());
    host::JniHost noActivity(vm, {});
    // With no activity name configured the call reports false too, and neither social event
    // reaches the list below.
    EXPECT_FALSE(noActivity.logSocialEvent("event", ""));
    // The host still works afterwards.
    EXPECT_TRUE(jniHost.actionVoid(13, ""));
    EXPECT_EQ(takeReceived(), (std::vector<std::string>{"void 999 throws", "void 13 "}));
}

TEST_F(JniHostTest, CallbacksFromJavaThreadsArriveOnTheMainThreadInOrder) {
    host::JniHost jniHost(vm, {});
    // The host answers a callback action from a thread of its own.
    EXPECT_TRUE(jniHost.actionVoidCallback(7, 42, "ERROR|please set APPID"));
    // And eight of its threads report at once.
    callStatic("callBackFromThreads", "(III)V", 8, 300, 77);
    // The order matters: join first, so that everything is queued, then check that nothing was
    // delivered, then run the single frame that must deliver it all.
    joinJavaThreads();
    EXPECT_TRUE(delivered.empty());  // nothing before the frame
    harness.step();

    // One answer to the callback action plus 8 threads with 300 reports each makes 2401.
    ASSERT_EQ(delivered.size(), 1u + 8 * 300);
    // Holds the number expected next from each thread. The threads may interleave freely, but each
    // one's own reports must stay in order: thread 3 has to deliver 3:0, then 3:1, up to 3:299.
    std::vector<int> next(8, 0);
    int answers = 0;
    for (const host::HostCallback& report : delivered) {
        if (report.action == 7) {
            ++answers;
            EXPECT_EQ(report.result, 42);
            EXPECT_EQ(report.text, "answer:ERROR|please set APPID");
            continue;
        }
        ASSERT_EQ(report.action, 77);
        // The result is the thread's number and indexes next below, so its range is asserted
        // first.
        ASSERT_GE(report.result, 0);
        ASSERT_LT(report.result, 8);
        EXPECT_EQ(report.text,
                  std::to_string(report.result) + ":" + std::to_string(next[report.result]));
        ++next[report.result];
    }
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(next, std::vector<int>(8, 300));
}

TEST_F(JniHostTest, TheGameAnswersTheHostsQuestionWithAnEmptyText) {
    jmethodID ask = env->GetStaticMethodID(cls, "askGame", "(I)Ljava/lang/String;");
    for (int code : {0, 18, 105}) {
        auto answer = static_cast<jstring>(env->CallStaticObjectMethod(cls, ask, code));
        ASSERT_FALSE(env->ExceptionCheck());
        // An empty answer must still be a real Java string; null would be a different result for
        // the host.
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(host::jni::toUtf8(env, answer), "");
        env->DeleteLocalRef(answer);
    }
    // The entry point called directly copies the text into the queue.
    jstring text = host::jni::newString(env, "name,value");
    // The Java string is released before the frame runs, so the text can only arrive if the queue
    // holds its own copy. The second call passes null, which must arrive as an empty text.
    Java_zt_utils_ZTUtils_cppcallback(env, cls, 0, text, 56);
    Java_zt_utils_ZTUtils_cppcallback(env, cls, 1, nullptr, 3);
    env->DeleteLocalRef(text);
    harness.step();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].text, "name,value");
    EXPECT_EQ(delivered[1].text, "");
}

TEST_F(JniHostTest, TheBridgeSpeaksToTheJavaHostAndHearsItsAnswers) {
    // setHost takes ownership of the JNI host, which then serves the calls made through ZTUtils
    // until it is replaced at the end.
    host::setHost(
        std::make_unique<host::JniHost>(vm, host::JniHost::Settings{"zt/utils/TestActivity"}));
    // This replaces the fixture's handler, so reports go to the bridge and delivered stays empty
    // in this test.
    host::setHostCallbackHandler(&ZTUtils::handleHostCallback);
    // The bridge keeps answers such as the device type; without the reset, one kept from an
    // earlier test would stop the question from being asked here.
    ZTUtils::resetBridgeForTesting();
    ZTUtils::start();
    setAnswer(33, "Android Pixel");
    setAnswer(64, "Y");

    ZTUtils::showAds("unit", '5', -2, -1, 0, 0);
    // The bridge joins the arguments with bars: 86400 becomes 86400.000000, true becomes 1 and the
    // null last argument an empty field, giving m|86400.000000|1| in the list below.
    ZTUtils::addLocalNotification("m", 86400, true, nullptr);
    EXPECT_EQ(ZTUtils::getDeviceType(), "Android Pixel");
    EXPECT_EQ(ZTUtils::getDeviceType(), "Android Pixel");  // kept: asked once
    // The host's Y for question 64 is read as true.
    EXPECT_TRUE(ZTUtils::isNetworkAvailable());
    ZTUtils::logSocialEvent("Tutorial Complete", "");
    std::vector<std::string> answers;
    // The callback writes to the local list by reference, so the frame that delivers the answer
    // has to run before the test returns.
    ZTUtils::callaction_void_callback(40, 9, "ask", [&](int result, const char* text) {
        answers.push_back(std::to_string(result) + ":" + text);
    });
    joinJavaThreads();
    EXPECT_TRUE(answers.empty());
    harness.step();

    EXPECT_EQ(answers, std::vector<std::string>{"9:answer:ask"});
    EXPECT_EQ(takeReceived(), (std::vector<std::string>{
                                  "void 12 5,-2,-1,0,0,unit,0,0",
                                  "void 50 m|86400.000000|1|",
                                  "ask 33 ",
                                  "ask 64 ",
                                  "social Tutorial Complete ",
                                  "callback 40 9 ask",
                              }));
    // The teardown does not remove the host, so it is taken out here; otherwise later tests would
    // keep speaking to it.
    host::setHost(nullptr);
    ZTUtils::resetBridgeForTesting();
    ZTUtils::resetForTesting();
}

}  // namespace

// The activity's lifecycle calls reach the application delegate, each moment once.
TEST_F(JniHostTest, TheActivitysLifecycleReachesTheApplicationDelegate) {
    // Writes down each delegate call in order, so that a repeated or unexpected one shows up in
    // the final comparison.
    struct Recorder : engine::ApplicationDelegate {
        std::vector<std::string> calls;
        bool onLaunched() override {
            calls.push_back("launched");
            return true;
        }
        void onEnterBackground() override { calls.push_back("background"); }
        void onEnterForeground() override { calls.push_back("foreground"); }
    } recorder;
    engine::Application& app = engine::Application::getInstance();
    // The application is given a pointer to a local object, so the delegate is cleared again at
    // the end of the test.
    app.setDelegate(&recorder);
    jclass lifecycle = env->FindClass(host::JniHost::kLifecycleClass);
    ASSERT_NE(lifecycle, nullptr);
    auto call = [&](const char* name) {
        jmethodID method = env->GetStaticMethodID(lifecycle, name, "()V");
        ASSERT_NE(method, nullptr) << name;
        env->CallStaticVoidMethod(lifecycle, method);
        ASSERT_FALSE(env->ExceptionCheck()) << name;
    };
    call("onPause");  // before the launch: nothing to pause yet
    jmethodID ready = env->GetStaticMethodID(lifecycle, "onSurfaceReady", "()Z");
    ASSERT_NE(ready, nullptr);
    auto surfaceReady = [&] {
        // The Java method tells whether the application is launched, and it must say so for the
        // second surface as well.
        const bool launched = env->CallStaticBooleanMethod(lifecycle, ready) == JNI_TRUE;
        EXPECT_FALSE(env->ExceptionCheck());
        return launched;
    };
    EXPECT_TRUE(surfaceReady());
    EXPECT_TRUE(surfaceReady());  // a new surface: no relaunch
    call("onPause");
    call("onPause");
    call("onResume");
    call("onResume");
    // Seven calls leave three entries: the early pause, the second surface, the second pause and
    // the second resume add nothing.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"launched", "background", "foreground"}));
    app.setDelegate(nullptr);
    env->DeleteLocalRef(lifecycle);
}

#endif  // CRUMBVALE_HAVE_JNI
