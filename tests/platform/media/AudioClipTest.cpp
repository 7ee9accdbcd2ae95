/*
 * Checks clips as content sees them: their length, the loader picked by file extension, and the
 * type, field and method names registered for audio. The loader test takes one fixture through to
 * a clip and another to a ContentError.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/content/ContentError.h"
#include "platform/content/TypeRegistry.h"
#include "platform/media/AudioSource.h"

namespace arbook {
namespace {

TEST(AudioClip, LengthIsFramesOverFrequency) {
    // Samples are interleaved, so 2 * 11025 values in two channels make 11025 frames, and 11025 /
    // 22050 Hz is 0.5 s.
    auto clip = AudioClip::FromSamples("tone", std::vector<float>(2 * 11025, 0.0f), 2, 22050);
    EXPECT_EQ(clip->samples(), 11025);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
}

TEST(AudioClip, BookAssetsInAudioFormatsLoadAsClipsAndBadOnesFailNamingTheFile) {
    // The upper-case extension shows that the lookup ignores case.
    for (const char* ext : {"a.wav", "a.ogg", "a.oga", "a.MP3", "a.flac"})
        EXPECT_TRUE(AssetLoaderRegistry::Find(typeid(AudioClip), ext)) << ext;

    const AssetLoader* loader = AssetLoaderRegistry::Find(typeid(AudioClip), "clips/tone.ogg");
    ASSERT_TRUE(loader);
    // The context pairs the path used in the book with the real file; errors must quote the
    // former.
    AssetLoadContext good{"clips/tone.ogg", test::FixturePath("tone.ogg")};
    auto clip = std::dynamic_pointer_cast<AudioClip>(loader->load(good));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 22050);

    AssetLoadContext bad{"clips/not-audio.ogg", test::FixturePath("not-audio.ogg")};
    try {
        loader->load(bad);
        ADD_FAILURE() << "an undecodable clip loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("clips/not-audio.ogg"), std::string::npos) << e.what();
    }
}

// Content refers to these by string, so renaming one breaks books without a compile error.
TEST(AudioClip, AudioComponentsAreNamedInContent) {
    const TypeInfo* source = TypeRegistry::Find("AudioSource");
    ASSERT_TRUE(source);
    for (const char* f : {"clip", "volume", "pitch", "loop", "playOnAwake", "spatial"}) {
        AudioSource s;
        EXPECT_TRUE(TypeRegistry::FindField(*source, &s, f)) << f;
    }
    EXPECT_TRUE(TypeRegistry::FindMethod(*source, "Play"));
    const TypeInfo* library = TypeRegistry::Find("AudioManager");
    ASSERT_TRUE(library);
    EXPECT_TRUE(TypeRegistry::FindMethod(*library, "StopAll"));
    EXPECT_TRUE(TypeRegistry::Find("AudioListener"));
}

}  // namespace
}  // namespace arbook
