#pragma once

#include <map>
#include <string>

// One row of an XML table: its attributes by name, in the order the file gave them.
class XmlTableAttributes {
public:
    // Keeps the first value when a name repeats.
    void add(const std::string& name, const std::string& value) { values_.emplace(name, value); }

    // "" when the row has no such attribute.
    std::string convertToString(const std::string& name) const;
    int convertToInt(const std::string& name) const;
    float convertToFloat(const std::string& name) const;
    // True for any nonzero number and for exactly "true".
    bool convertToBool(const std::string& name) const;

    const std::map<std::string, std::string>& values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};
