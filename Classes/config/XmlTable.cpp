/*
 * Turns an XML document into rows that can be looked up by id. parse fetches a file's text and
 * hands it to parseText, which stores one attribute set for each child of XML_TABLE in rows_, and
 * queryAttribute answers from that map. Parsing a second document into the same object adds to the
 * rows already there.
 */
#include "config/XmlTable.h"

#include <tinyxml2.h>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

namespace {
constexpr const char* kLogTag = "ZTUtils";
}

bool XmlTable::parse(const std::string& path) {
    std::string text = engine::FileUtils::getInstance()->getStringFromFile(path);
    if (text.empty()) {
        ENGINE_LOGD(kLogTag, "%s: %s", "XmlTable::parse", ("nothing to read in " + path).c_str());
        return false;
    }
    return parseText(text, path);
}

bool XmlTable::parseText(const std::string& text, const std::string& nameForLog) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        ENGINE_LOGW(kLogTag, "%s: %s", "XmlTable::parse",
                    (nameForLog + " is not well-formed XML: " + document.ErrorStr()).c_str());
        return false;
    }
    const tinyxml2::XMLElement* table = document.FirstChildElement("XML_TABLE");
    if (table == nullptr) {
        ENGINE_LOGW(kLogTag, "%s: %s", "XmlTable::parse",
                    (nameForLog + " has no XML_TABLE element").c_str());
        return false;
    }
    for (const tinyxml2::XMLElement* row = table->FirstChildElement(); row != nullptr;
         row = row->NextSiblingElement()) {
        auto attributes = std::make_unique<XmlTableAttributes>();
        const tinyxml2::XMLAttribute* first = row->FirstAttribute();
        for (const tinyxml2::XMLAttribute* a = first; a != nullptr; a = a->Next()) {
            attributes->add(a->Name(), a->Value());
        }
        // The key is the first attribute in file order, whatever its name; a row without
        // attributes goes under the empty id.
        std::string id = first != nullptr ? first->Value() : "";
        rows_.emplace(std::move(id), std::move(attributes));  // an earlier row with the id stays
    }
    return true;
}

// The table keeps ownership: the pointer is good while the table lives, and null means no such id.
XmlTableAttributes* XmlTable::queryAttribute(const std::string& id) const {
    auto it = rows_.find(id);
    return it != rows_.end() ? it->second.get() : nullptr;
}
