/*
 * Loads the message texts of the current language from an XML file into the shared table storage,
 * once per language name.
 */
#include "config/MessageTemplate.h"

#include "config/XmlTable.h"

// Three languages have a file of their own; every other name, "English" and "Default" included,
// shares the common one.
std::string MessageTemplate::fileForLanguage(const std::string& languageName) {
    if (languageName == "Chinese" || languageName == "French" || languageName == "Korean") {
        return "configXml/MessageTemplate_" + languageName + ".xml";
    }
    return "configXml/MessageTemplate.xml";
}

void MessageTemplate::InitData() {
    using Table = ConfigDataTemplateXml<MessageTemplate>;
    if (!Table::beginFill()) {
        return;
    }
    XmlTable table;
    // beginFill has just set lastLoadLanguage, so it must run before the file is chosen.
    table.parse(fileForLanguage(Table::lastLoadLanguage));
    for (const auto& [id, row] : table.queryAttributes()) {
        Table::insert(std::make_unique<MessageTemplate>(
            MessageTemplate{row->convertToString("Key"), row->convertToString("Text")}));
    }
}
