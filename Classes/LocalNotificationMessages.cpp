/*
 * Looks a notification text up in the message table at the time of the call, with text()
 * registered as the source by install().
 */
#include "LocalNotificationMessages.h"

#include "config/MessageTemplate.h"
#include "qn/QNLocalNotification.h"

namespace LocalNotificationMessages {

std::string text(const std::string& key) {
    const MessageTemplate* row = ConfigDataTemplateXml<MessageTemplate>::Tem(key);
    return row != nullptr ? row->Text : std::string();
}

void install() {
    QNLocalNotification::setMessageSource(&text);
}

}  // namespace LocalNotificationMessages
