/*
 * Exports the native functions that Java finds by their package, class and method names, so
 * renaming either side breaks the link. One queues a host report, one answers a question, and
 * three pass lifecycle events to the Application singleton.
 */
#include "host/jni/JniEntryPoints.h"

#include "engine/base/Application.h"
#include "host/HostCallbacks.h"
#include "host/jni/JniStrings.h"

extern "C" {

JNIEXPORT void JNICALL Java_zt_utils_ZTUtils_cppcallback(JNIEnv* env, jclass /*cls*/, jint result,
                                                         jstring text, jint action) {
    // The jstring is a local reference, valid only on this thread during this call, so the text is
    // converted before the report is queued.
    host::postHostCallback(static_cast<int>(result), host::jni::toUtf8(env, text),
                           static_cast<int>(action));
}

JNIEXPORT jstring JNICALL Java_zt_utils_ZTUtils_javaActionRetString(JNIEnv* env, jclass /*cls*/,
                                                                    jint /*code*/) {
    // Java gets a new empty string, not null, whatever the code.
    return env->NewStringUTF("");
}

JNIEXPORT jboolean JNICALL Java_crumbvale_app_AppLifecycle_nativeLaunched(JNIEnv* /*env*/,
                                                                          jclass /*cls*/) {
    return engine::Application::getInstance().launch() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_crumbvale_app_AppLifecycle_nativeEnterBackground(JNIEnv* /*env*/,
                                                                             jclass /*cls*/) {
    engine::Application::getInstance().enterBackground();
}

JNIEXPORT void JNICALL Java_crumbvale_app_AppLifecycle_nativeEnterForeground(JNIEnv* /*env*/,
                                                                             jclass /*cls*/) {
    engine::Application::getInstance().enterForeground();
}
}
