#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigLanguageSetting.h"

// Storage and look-ups shared by every compiled table. A table is filled on first use and again
// whenever the language name has changed since the last fill; rows are owned by `mapdata` and a
// row pointer stays valid until that rebuild.
template <typename T>
class ConfigDataTemplate {
public:
    using Map = std::map<std::string, std::unique_ptr<T>>;

    static T* Tem(const std::string& key) {
        T::InitData();
        auto it = mapdata.find(key);
        return it != mapdata.end() ? it->second.get() : nullptr;
    }

    // Every row whose key, followed by ":", begins with the prefix (":" is added when missing),
    // in key order. The same buffer is refilled by every call.
    static std::vector<T*>& Lis(const std::string& prefix) {
        T::InitData();
        arr.clear();
        std::string wanted = prefix;
        if (wanted.empty() || wanted.back() != ':') {
            wanted += ':';
        }
        for (auto& [key, row] : mapdata) {
            std::string keyed = key + ":";
            if (keyed.compare(0, wanted.size(), wanted) == 0) {
                arr.push_back(row.get());
            }
        }
        return arr;
    }

    // Whether a row is stored under the key; never adds one.
    static bool isExist(const std::string& key) {
        T::InitData();
        return mapdata.count(key) != 0;
    }

    // Step 1 to 4 of a fill: true when the caller must now create the rows.
    static bool beginFill() {
        const std::string& language = ConfigLanguageSetting::instance()->getCurLanguageName();
        if (language != lastLoadLanguage) {
            isInstance = false;
        }
        if (isInstance) {
            return false;
        }
        arr.clear();
        mapdata.clear();
        lastLoadLanguage = language;
        isInstance = true;
        return true;
    }

    // Inserts a row unless its key is taken: the row stored first stays.
    static void insert(std::unique_ptr<T> row) {
        std::string key = row->Key;
        mapdata.emplace(std::move(key), std::move(row));
    }

    static inline Map mapdata;
    static inline std::vector<T*> arr;
    static inline bool isInstance = false;
    static inline std::string lastLoadLanguage;
};
