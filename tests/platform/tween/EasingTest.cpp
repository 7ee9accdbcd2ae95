/*
 * Checks each easing curve against a table of expected values and each curve's name in both
 * directions. One table drives the parameterized tests, and a separate test compares its size with
 * the number of curves, so a new curve cannot go untested. The rest covers the looser spellings
 * accepted in content and the lookup through the generic enumeration codec, which must agree with
 * Easing's own.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/content/FieldCodec.h"
#include "platform/tween/Easing.h"

using namespace arbook;

namespace {

struct EaseCase {
    Ease ease;
    const char* name;
    std::array<float, 5> at;  // the closed form at t = 0, 1/4, 1/2, 3/4, 1
};

// Values of Penner's closed forms, computed independently in double precision.
const EaseCase kCurves[] = {
    {Ease::Linear, "linear", {0, 0.25, 0.5, 0.75, 1}},
    {Ease::InQuad, "ease-in-quad", {0, 0.0625, 0.25, 0.5625, 1}},
    {Ease::OutQuad, "ease-out-quad", {0, 0.4375, 0.75, 0.9375, 1}},
    {Ease::InOutQuad, "ease-in-out-quad", {0, 0.125, 0.5, 0.875, 1}},
    {Ease::InCubic, "ease-in-cubic", {0, 0.015625, 0.125, 0.421875, 1}},
    {Ease::OutCubic, "ease-out-cubic", {0, 0.578125, 0.875, 0.984375, 1}},
    {Ease::InOutCubic, "ease-in-out-cubic", {0, 0.0625, 0.5, 0.9375, 1}},
    {Ease::InQuart, "ease-in-quart", {0, 0.00390625, 0.0625, 0.3164062, 1}},
    {Ease::OutQuart, "ease-out-quart", {0, 0.6835938, 0.9375, 0.9960938, 1}},
    {Ease::InOutQuart, "ease-in-out-quart", {0, 0.03125, 0.5, 0.96875, 1}},
    {Ease::InQuint, "ease-in-quint", {0, 0.0009765625, 0.03125, 0.2373047, 1}},
    {Ease::OutQuint, "ease-out-quint", {0, 0.7626953, 0.96875, 0.9990234, 1}},
    {Ease::InOutQuint, "ease-in-out-quint", {0, 0.015625, 0.5, 0.984375, 1}},
    {Ease::InSine, "ease-in-sine", {0, 0.07612047, 0.2928932, 0.6173166, 1}},
    {Ease::OutSine, "ease-out-sine", {0, 0.3826834, 0.7071068, 0.9238795, 1}},
    {Ease::InOutSine, "ease-in-out-sine", {0, 0.1464466, 0.5, 0.8535534, 1}},
    {Ease::InExpo, "ease-in-expo", {0, 0.005524272, 0.03125, 0.1767767, 1}},
    {Ease::OutExpo, "ease-out-expo", {0, 0.8232233, 0.96875, 0.9944757, 1}},
    {Ease::InOutExpo, "ease-in-out-expo", {0, 0.015625, 0.5, 0.984375, 1}},
    {Ease::InCirc, "ease-in-circ", {0, 0.03175416, 0.1339746, 0.3385622, 1}},
    {Ease::OutCirc, "ease-out-circ", {0, 0.6614378, 0.8660254, 0.9682458, 1}},
    {Ease::InOutCirc, "ease-in-out-circ", {0, 0.0669873, 0.5, 0.9330127, 1}},
    {Ease::InBack, "ease-in-back", {0, -0.06413656, -0.0876975, 0.1825903, 1}},
    {Ease::OutBack, "ease-out-back", {0, 0.8174097, 1.087697, 1.064137, 1}},
    {Ease::InOutBack, "ease-in-out-back", {0, -0.09968184, 0.5, 1.099682, 1}},
    {Ease::InElastic, "ease-in-elastic", {0, -0.005524272, -0.015625, 0.08838835, 1}},
    {Ease::OutElastic, "ease-out-elastic", {0, 0.9116117, 1.015625, 1.005524, 1}},
    {Ease::InOutElastic, "ease-in-out-elastic", {0, 0.01196944, 0.5, 0.9880306, 1}},
    {Ease::InBounce, "ease-in-bounce", {0, 0.02734375, 0.234375, 0.5273438, 1}},
    {Ease::OutBounce, "ease-out-bounce", {0, 0.4726562, 0.765625, 0.9726562, 1}},
    {Ease::InOutBounce, "ease-in-out-bounce", {0, 0.1171875, 0.5, 0.8828125, 1}},
};

// Each row of the table runs through both tests below, once for its values and once for its name.
class Curves : public ::testing::TestWithParam<EaseCase> {};

TEST_P(Curves, MatchTheClosedFormAtQuarterPoints) {
    const auto& c = GetParam();
    // Quarters are exact in binary, so the input adds no rounding error. Results are not clamped
    // to 0..1: ease-in-back is about -0.064 at a quarter, and ease-out-back about 1.088 at a half.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(Easing::Evaluate(c.ease, i / 4.0f), c.at[i], 2e-6f) << "t = " << i / 4.0f;
}

TEST_P(Curves, AreNamedAsTheFieldNamesThem) {
    const auto& c = GetParam();
    EXPECT_EQ(Easing::Name(c.ease), c.name);
    // The name must survive the round trip, since content stores the curve by name.
    EXPECT_EQ(Easing::FromName(c.name), c.ease);
}

INSTANTIATE_TEST_SUITE_P(Penner, Curves, ::testing::ValuesIn(kCurves), [](const auto& info) {
    std::string n = info.param.name;
    // Test names may not contain hyphens, so "ease-in-quad" becomes "easeinquad". The names stay
    // distinct without them.
    std::erase(n, '-');
    return n;
});

// A curve counted in kCount but left out of the table fails here.
TEST(Easing, EveryCurveHasACase) { EXPECT_EQ(std::size(kCurves), static_cast<size_t>(Easing::kCount)); }

TEST(Easing, ContentMayWriteNamesInTheEngineSpelling) {
    // Letter case, hyphens, underscores and a leading "ease" make no difference, so all five
    // spellings name the same curve.
    for (const char* spelling : {"easeOutBack", "EaseOutBack", "OutBack", "ease_out_back", "EASE-OUT-BACK"})
        EXPECT_EQ(Easing::FromName(spelling), Ease::OutBack) << spelling;
    EXPECT_EQ(Easing::FromName("Linear"), Ease::Linear);
    // An unknown or empty name gives no value instead of falling back to a default curve.
    EXPECT_FALSE(Easing::FromName("ease-out-wobble"));
    EXPECT_FALSE(Easing::FromName(""));
}

TEST(Easing, IsAnEnumerationContentCanNameEitherWay) {
    // Starts at -1, which is not the value expected below, so a lookup that succeeds without
    // writing its result is noticed.
    int64_t v = -1;
    ASSERT_TRUE(EnumValueOf(typeid(Ease), "ease-in-out-sine", v));
    EXPECT_EQ(v, static_cast<int64_t>(Ease::InOutSine));
    ASSERT_TRUE(EnumValueOf(typeid(Ease), "easeOutBack", v));
    EXPECT_EQ(v, static_cast<int64_t>(Ease::OutBack));
    // Whichever spelling was read, the name written back is the hyphenated one.
    EXPECT_EQ(*EnumNameOf(typeid(Ease), static_cast<int64_t>(Ease::OutBack)), "ease-out-back");
}

}  // namespace
