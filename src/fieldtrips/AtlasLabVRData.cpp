/*
 * Registers the video list asset and its entry type by field name, so that content files can fill
 * the lab hub's videos.
 */
#include "fieldtrips/AtlasLabVRData.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_RECORD(VideoData, [](auto& t) {
    t.Field("videoClip", &VideoData::videoClip);
    t.Field("thumbnail", &VideoData::thumbnail);
    t.Field("title", &VideoData::title);
});

ARBOOK_REGISTER_DATA_ASSET(AtlasLabVRData, [](auto& t) { t.Field("videos", &AtlasLabVRData::videos); });

}  // namespace arbook
