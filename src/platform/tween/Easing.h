#pragma once
// Robert Penner's easing curves over t in [0, 1], named as the field names them
// ("ease-out-back", "ease-in-out-sine"). Content files may write a curve either way:
// "ease-out-back", "easeOutBack", "EaseOutBack" or "OutBack" all read as Ease::OutBack.

#include <optional>
#include <string_view>

namespace arbook {

enum class Ease : unsigned char {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

class Easing {
public:
    static constexpr int kCount = static_cast<int>(Ease::InOutBounce) + 1;

    // 0 at t = 0 and 1 at t = 1; back and elastic curves overshoot in between.
    static float Evaluate(Ease ease, float t);
    static std::string_view Name(Ease ease);  // "linear", "ease-in-quad", ...
    static std::optional<Ease> FromName(std::string_view name);
};

}  // namespace arbook
