// The text conversion of the phone host: any bytes as UTF-8 to UTF-16 and back, and any code
// units as UTF-16 to UTF-8 and back. Valid input must come back unchanged, and what comes out is
// always valid (broken sequences become U+FFFD), so a second round trip changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/jni/JniStrings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string wide = host::jni::utf8ToUtf16(bytes);
    const std::string narrow = host::jni::utf16ToUtf8(wide);
    if (host::jni::utf8ToUtf16(narrow) != wide) {
        std::abort();
    }

    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i + 1 < size; i += 2) {
        units[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    const std::string fromUnits = host::jni::utf16ToUtf8(units);
    const std::u16string again = host::jni::utf8ToUtf16(fromUnits);
    if (host::jni::utf16ToUtf8(again) != fromUnits) {
        std::abort();
    }
    return 0;
}
