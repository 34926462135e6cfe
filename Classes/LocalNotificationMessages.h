#pragma once

#include <string>

// The reminders are framework code and their texts are game data: this hands the message table
// (the player's language) to QNLocalNotification. The application calls install() at launch.
namespace LocalNotificationMessages {

// The `Text` of a message row, "" when the key has no row.
std::string text(const std::string& key);
void install();

}  // namespace LocalNotificationMessages
