/*
 * Routes errors from anywhere to one registered banner; without one, Report only logs.
 */
#include "shell/ErrorBanner.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ErrorBanner, [](auto& t) {
    t.Field("panel", &ErrorBanner::panel);
    t.Field("message", &ErrorBanner::message);
    t.Method("Hide", &ErrorBanner::Hide);
});

void ErrorBanner::Awake() {
    // The first banner to wake keeps the place; later ones do not replace it.
    if (!instance_) instance_ = this;
}

void ErrorBanner::OnDestroy() {
    // Destroying a banner that is not registered leaves the registered one in place.
    if (instance_.get() == this) instance_.reset();
}

void ErrorBanner::Report(const std::string& error) {
    Log::Error(error);
    ErrorBanner* b = Instance();
    if (!b) return;
    b->shown_ = error;
    if (b->message) b->message->set_text(error);
    if (b->panel) b->panel->SetActive(true);
}

void ErrorBanner::Hide() {
    shown_.clear();
    if (panel) panel->SetActive(false);
}

}  // namespace arbook
