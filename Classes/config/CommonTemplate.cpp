/*
 * Fills the table of platform strings from the build settings and answers look-ups by key through
 * ConfigDataTemplate. One row, the long store address, depends on the host's store name, which is
 * asked for during the fill.
 */
#include "config/CommonTemplate.h"

#include "config/BuildSettings.h"
#include "zt/ZTUtils.h"

namespace {

// A function-local static is built on first use, so the source can be set or read at any point of
// start-up.
std::function<std::string()>& storeNameSource() {
    static std::function<std::string()> source;
    return source;
}

std::string storeAddressLong() {
    std::string store = storeNameSource() ? storeNameSource()() : ZTUtils::getPlatformStoreName();
    if (store == BuildSettings::kStoreWithoutDetailsPage) {
        return BuildSettings::kPlaceholderStoreAddress;
    }
    return std::string(BuildSettings::kStoreDetailsAddress) + BuildSettings::kPackageId;
}

}  // namespace

// The source is consulted only while rows are created. Set it before the first look-up; a table
// already filled keeps its address until the language name changes.
void CommonTemplate::setStoreNameSource(std::function<std::string()> source) {
    storeNameSource() = std::move(source);
}

void CommonTemplate::InitData() {
    using Table = ConfigDataTemplate<CommonTemplate>;
    if (!Table::beginFill()) {
        return;
    }
    const CommonTemplate rows[] = {
        {"Google:THIS_APP_ID", BuildSettings::kAppId},
        {"Google:THIS_APP_STORE_URL", BuildSettings::kStoreShortLink},
        {"Google:THIS_APP_STORE_URL_LONG", storeAddressLong()},
        {"Google:EMAIL_FEEDBACK",
         std::string(BuildSettings::kFeedbackAddress) + "|Feedback about Crumbvale! (Android) V"},
        {"Google:EMAIL_SHARE",
         "|Crumbvale!|Look at the best app for you! \n\nIt's the funnest game for kids.\n\nHere "
         "is a link to Crumbvale: %s|"},
    };
    for (const CommonTemplate& row : rows) {
        Table::insert(std::make_unique<CommonTemplate>(row));
    }
}
