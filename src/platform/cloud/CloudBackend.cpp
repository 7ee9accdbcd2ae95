/*
 * Makes the REST backend when the settings choose it and the local one otherwise; the caller owns
 * the result.
 */
#include "platform/cloud/CloudBackend.h"

#include "platform/cloud/local/LocalBackend.h"
#include "platform/cloud/rest/RestBackend.h"

namespace arbook {

std::unique_ptr<CloudBackend> CloudBackend::Create(const CloudSettings& settings) {
    if (settings.backend == CloudSettings::Backend::Rest) return std::make_unique<RestBackend>(settings);
    return std::make_unique<LocalBackend>(settings);
}

}  // namespace arbook
