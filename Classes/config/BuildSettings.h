#pragma once

// Values fixed when the game is built: store addresses and contacts of this release. They live
// here alone so that a release for another store or publisher changes one file.
namespace BuildSettings {

constexpr const char* kAppId = "xxxxxx";
// The app's id at the social network, handed to the host with every shared picture.
constexpr const char* kFacebookAppId = "xxxxxx";
constexpr const char* kPackageId = "com.crumbvale.puzzle";
constexpr const char* kStoreShortLink = "https://crumbvale.example/get";
constexpr const char* kStoreDetailsAddress = "https://play.google.com/store/apps/details?id=";
constexpr const char* kPlaceholderStoreAddress = "https://crumbvale.example/";
constexpr const char* kFeedbackAddress = "feedback@crumbvale.example";
// The banner's ad unit at the advertising network.
constexpr const char* kBannerAdUnitId = "crumbvale-banner-bottom";
// The one store whose page address is not the Android store's.
constexpr const char* kStoreWithoutDetailsPage = "Huawei_Hiapp";

}  // namespace BuildSettings
