#pragma once

#include <jni.h>

// What the host calls in the game's library. The host class declares both as static native
// methods, so the VM finds them by these names.
extern "C" {

// A result from the host, on any of its threads: handed to the bridge's queue (the text copied).
JNIEXPORT void JNICALL Java_zt_utils_ZTUtils_cppcallback(JNIEnv* env, jclass cls, jint result,
                                                         jstring text, jint action);

// The host asking the game for a text: "" for every code.
JNIEXPORT jstring JNICALL Java_zt_utils_ZTUtils_javaActionRetString(JNIEnv* env, jclass cls,
                                                                    jint code);

// The app's life, from the activity ("crumbvale/app/AppLifecycle"): launching has finished,
// the app went to the background, it came back. The activity calls them on the engine's thread
// (where it runs its renderer); each reaches the application delegate once (engine Application).
JNIEXPORT jboolean JNICALL Java_crumbvale_app_AppLifecycle_nativeLaunched(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_crumbvale_app_AppLifecycle_nativeEnterBackground(JNIEnv* env,
                                                                             jclass cls);
JNIEXPORT void JNICALL Java_crumbvale_app_AppLifecycle_nativeEnterForeground(JNIEnv* env,
                                                                             jclass cls);
}
