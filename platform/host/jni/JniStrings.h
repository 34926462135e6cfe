#pragma once

#include <jni.h>

#include <string>

namespace host::jni {

// Game texts are UTF-8; the VM's own "modified UTF-8" differs for characters outside the basic
// plane and for NUL, and refuses broken bytes. Texts therefore cross as UTF-16, and anything
// that is not valid UTF-8 becomes U+FFFD rather than reaching the VM.
std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const std::u16string& text);

// A new local string reference (null only when the VM is out of memory).
jstring newString(JNIEnv* env, const std::string& text);
// The text of a string reference; "" for null.
std::string toUtf8(JNIEnv* env, jstring text);

}  // namespace host::jni
