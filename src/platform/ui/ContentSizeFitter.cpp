/*
 * Registers the fit modes by name and the fitter's two settings; the component only stores them
 * and does no sizing itself.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(FitMode, {{"Unconstrained", FitMode::Unconstrained},
                               {"MinSize", FitMode::MinSize},
                               {"PreferredSize", FitMode::PreferredSize}});

ARBOOK_REGISTER_COMPONENT(ContentSizeFitter, [](auto& t) {
    t.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
    t.Field("verticalFit", &ContentSizeFitter::verticalFit);
});

}  // namespace arbook
