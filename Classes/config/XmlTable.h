#pragma once

#include <map>
#include <memory>
#include <string>

#include "config/XmlTableAttributes.h"

// Rows of an XML file: every child element of the top-level "XML_TABLE", keyed by the value of
// its first attribute. A missing or broken file leaves the table empty.
class XmlTable {
public:
    using Rows = std::map<std::string, std::unique_ptr<XmlTableAttributes>>;

    virtual ~XmlTable() = default;

    // Reads the file through the search paths; false (with a log line) when nothing was read.
    bool parse(const std::string& path);
    // Parses an XML document already in memory.
    bool parseText(const std::string& text, const std::string& nameForLog);

    const Rows& queryAttributes() const { return rows_; }
    XmlTableAttributes* queryAttribute(const std::string& id) const;

private:
    Rows rows_;
};
