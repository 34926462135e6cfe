// Feeds arbitrary bytes to the XML table reader as a message file (the default one and each
// language's alternative read the same way): every row is read back through each typed read,
// and a message the game asks for is looked up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzWorld.h"
#include "config/XmlTable.h"
#include "config/XmlTableAttributes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::world();
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlTable table;
    table.parseText(text, "configXml/MessageTemplate_Fuzz.xml");
    for (const auto& [id, row] : table.queryAttributes()) {
        for (const char* name : {"Key", "Text", "Id", ""}) {
            (void)row->convertToString(name);
            (void)row->convertToInt(name);
            (void)row->convertToFloat(name);
            (void)row->convertToBool(name);
        }
        for (const auto& [name, value] : row->values()) {
            (void)row->convertToInt(name);
            (void)row->convertToFloat(name);
        }
        (void)table.queryAttribute(id);
    }
    (void)table.queryAttribute("notifi:nextday");
    return 0;
}
