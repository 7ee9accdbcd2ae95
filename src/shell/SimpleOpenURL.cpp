/*
 * Lets a scene control open a web address by passing it unchanged to the application layer.
 */
#include "shell/SimpleOpenURL.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Application.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(SimpleOpenURL, [](auto& t) { t.Method("OpenURL", &SimpleOpenURL::OpenURL); });

void SimpleOpenURL::OpenURL(const std::string& url) { Application::OpenURL(url); }

}  // namespace arbook
