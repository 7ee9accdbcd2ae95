/*
 * Drives GlobeEnvironmentPopup on a globe with six hidden figures and steps simulated time to
 * watch them appear and grow. The fixture stores the nature figures at indices 0 to 2 and the
 * animals at 3 to 5, and the tests pick a group by that range. Nature comes up together under one
 * sound, while the animals follow one by one at the configured delay.
 */
#include <gtest/gtest.h>

#include "SpaceScene.h"
#include "experiences/GlobeEnvironmentPopup.h"

namespace arbook {
namespace {

using testing::SpaceScene;

// A globe with three nature figures and three animals, all hidden until asked for.
class Globe : public SpaceScene {
public:
    Globe() {
        SceneObject* globe = Make("Globe");
        SceneObject* nature = Make("Nature", globe);
        SceneObject* animals = Make("Animals", globe);
        for (const char* n : {"Tree", "Mountain", "Iceberg"}) figures.push_back(Figure(n, nature));
        for (const char* n : {"Penguin", "Elephant", "Whale"}) figures.push_back(Figure(n, animals));
        popup = globe->AddComponent<GlobeEnvironmentPopup>();
        popup->natureParent = nature->transform();
        popup->animalParent = animals->transform();
        popup->animalDelayTime = 0.5f;
    }
    static SceneObject* Figure(const char* name, SceneObject* parent) {
        SceneObject* o = Make(name, parent);
        // This authored scale is the size the growth must end at, so the tests compare the settled
        // x scale with 0.3.
        o->transform()->set_localScale(Vec3(0.3f));
        o->SetActive(false);
        return o;
    }
    std::vector<SceneObject*> figures;
    GlobeEnvironmentPopup* popup = nullptr;
};

// Counts the active figures in the half-open range from..to, so 3, 6 covers the three animals.
int Shown(const std::vector<SceneObject*>& figures, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from; i < to; ++i) n += figures[i]->activeSelf();
    return n;
}

TEST(GlobeEnvironmentPopup, NatureFiguresPopUpAllAtOnceWithOnePop) {
    Globe g;
    g.popup->ShowNature();
    EXPECT_EQ(Shown(g.figures, 0, 3), 3);
    EXPECT_EQ(Shown(g.figures, 3, 6), 0);
    EXPECT_TRUE(AudioManager::IsPlaying("Pop"));
    // Three figures appear but a single voice sounds, so the pop belongs to the group and not to
    // each figure.
    EXPECT_EQ(g.engine.Service<AudioService>().mixer().soundingCount(), 1);
    // Checked before any frame is stepped: a shown figure is already at zero and never flashes at
    // full size.
    EXPECT_EQ(g.figures[0]->transform()->localScale(), Vec3(0));
    g.StepSeconds(1.0);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(g.figures[i]->transform()->localScale().x, 0.3f, 1e-5);
}

TEST(GlobeEnvironmentPopup, AnimalsPopUpOneAfterAnotherEachWithItsPop) {
    Globe g;
    g.popup->ShowAnimals();
    EXPECT_EQ(Shown(g.figures, 3, 6), 0);
    // The delay also precedes the first animal: with 0.5 s the counts are 1, 2 and 3 after 0.5,
    // 1.0 and 1.5 s.
    for (int expected = 1; expected <= 3; ++expected) {
        g.StepSeconds(0.5);
        EXPECT_EQ(Shown(g.figures, 3, 6), expected) << "after " << expected * 0.5 << " s";
        EXPECT_TRUE(AudioManager::IsPlaying("Pop"));
    }
    EXPECT_EQ(Shown(g.figures, 0, 3), 0);
    g.StepSeconds(1.0);
    EXPECT_NEAR(g.figures[5]->transform()->localScale().x, 0.3f, 1e-5);
}

TEST(GlobeEnvironmentPopup, ShowingTheFiguresAgainWhileTheyGrowStillGrowsThemToTheirSize) {
    Globe g;
    g.popup->ShowNature();
    // The second call lands while the scale is still partway. If the target were read from the
    // current scale, the figures would settle below 0.3.
    g.StepSeconds(0.3);
    g.popup->ShowNature();
    g.StepSeconds(1.0);
    EXPECT_NEAR(g.figures[1]->transform()->localScale().x, 0.3f, 1e-5);
}

}  // namespace
}  // namespace arbook
