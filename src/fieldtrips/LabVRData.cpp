/*
 * Registers the lab experiment asset's video address and timeline for loading from content.
 */
#include "fieldtrips/LabVRData.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_DATA_ASSET(LabVRData, [](auto& t) {
    t.Field("videoPath", &LabVRData::videoPath);
    t.Field("screen", &LabVRData::screen);
});

}  // namespace arbook
