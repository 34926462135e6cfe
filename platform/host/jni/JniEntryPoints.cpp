#include "host/jni/JniEntryPoints.h"

#include "host/HostCallbacks.h"
#include "host/jni/JniStrings.h"

extern "C" {

JNIEXPORT void JNICALL Java_zt_utils_ZTUtils_cppcallback(JNIEnv* env, jclass /*cls*/, jint result,
                                                         jstring text, jint action) {
    host::postHostCallback(static_cast<int>(result), host::jni::toUtf8(env, text),
                           static_cast<int>(action));
}

JNIEXPORT jstring JNICALL Java_zt_utils_ZTUtils_javaActionRetString(JNIEnv* env, jclass /*cls*/,
                                                                    jint /*code*/) {
    return env->NewStringUTF("");
}
}
