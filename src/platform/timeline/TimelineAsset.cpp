/*
 * Builds a timeline asset from its JSON, checking it strictly on the way. Read goes through the
 * tracks in order, reads the type first, then applies that type's key list and fills the matching
 * part of the Track. Along the way it keeps the latest time reached by any clip, signal or cue,
 * which becomes the duration when the file gives none. Bad input throws at the JSON path
 * concerned, so no half-read asset is returned. The loader registered at the end calls Read for
 * .timeline.json files.
 */
#include "platform/timeline/TimelineAsset.h"

#include <algorithm>

#include "platform/content/AssetDatabase.h"
#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/TypeRegistry.h"

namespace arbook {

namespace {

TimelineAsset::Span ReadSpan(const JsonCursor& c) {
    c.AllowKeys({"start", "end"});
    TimelineAsset::Span s{static_cast<float>(c["start"].Number()), static_cast<float>(c["end"].Number())};
    if (s.start < 0) c["start"].Fail("a start cannot be negative");
    // An end equal to the start passes, giving a span of zero length.
    if (s.end < s.start) c["end"].Fail("a clip cannot end before it starts");
    return s;
}

std::shared_ptr<AnimationClip> LoadClip(const JsonCursor& c, AssetDatabase* database) {
    std::string path = c.String();
    // Clips need a database to load from; timelines without clip references can be read with a
    // null one.
    if (!database) c.Fail("clip \"" + path + "\" cannot be loaded outside a book");
    try {
        return database->Load<AnimationClip>(path);
    } catch (const ContentError& e) {
        // Rethrown at the timeline's own path, so the message names both the place that refers to
        // the clip and what went wrong in it. Fail doesn't return, so no value is needed after the
        // catch.
        c.Fail("clip \"" + path + "\": " + e.what());
    }
}

}  // namespace

std::shared_ptr<TimelineAsset> TimelineAsset::Read(const nlohmann::json& json, const std::string& file,
                                                   AssetDatabase* database) {
    JsonCursor root(json, file);
    root.AllowKeys({"duration", "tracks"});
    auto asset = std::make_shared<TimelineAsset>();
    asset->source_ = file;
    asset->set_name(file);
    float last = 0;
    JsonCursor tracks = root["tracks"];
    tracks.ExpectArray();
    for (size_t i = 0; i < tracks.size(); ++i) {
        JsonCursor t = tracks[i];
        t.ExpectObject();
        Track track;
        std::string type = t["type"].String();
        track.target = t.String("target", "");
        // An unnamed track takes its target as its name.
        track.name = t.String("name", track.target);
        if (type == "activation") {
            // The allowed keys depend on the type, so this check waits until the type is known:
            // "cues" is fine on an audio track but fails here.
            t.AllowKeys({"type", "name", "target", "clips", "postPlayback"});
            track.kind = TrackKind::Activation;
            JsonCursor clips = t["clips"];
            clips.ExpectArray();
            for (size_t k = 0; k < clips.size(); ++k) {
                track.spans.push_back(ReadSpan(clips[k]));
                last = std::max(last, track.spans.back().end);
            }
            std::string post = t.String("postPlayback", "leave");
            if (post == "leave") track.postPlayback = PostPlayback::LeaveAsIs;
            else if (post == "active") track.postPlayback = PostPlayback::Active;
            else if (post == "inactive") track.postPlayback = PostPlayback::Inactive;
            else if (post == "revert") track.postPlayback = PostPlayback::Revert;
            else t["postPlayback"].Fail("unknown post-playback state \"" + post + "\" (leave, active, inactive, revert)");
        } else if (type == "animation") {
            t.AllowKeys({"type", "name", "target", "clips", "curves"});
            track.kind = TrackKind::Animation;
            if (t.Has("curves")) {
                auto curves = ReadCurveBindings(t["curves"]);
                float length = 0;
                // The inline curves' clip is as long as its longest curve: curves ending at 1.5
                // and 4 give length 4.
                for (auto& c : curves) length = std::max(length, c.curve.endTime());
                auto clip = std::make_shared<AnimationClip>(file + " track " + std::to_string(i), length,
                                                            AnimationClip::Wrap::Once, std::move(curves));
                // Inline curves become one ordinary part from time 0 at speed 1, so a track may
                // hold both these and clips.
                track.parts.push_back({0, length, 1, clip});
                last = std::max(last, length);
            }
            if (t.Has("clips")) {
                JsonCursor clips = t["clips"];
                clips.ExpectArray();
                for (size_t k = 0; k < clips.size(); ++k) {
                    JsonCursor c = clips[k];
                    c.AllowKeys({"start", "end", "clip", "speed"});
                    AnimationPart part;
                    part.start = static_cast<float>(c["start"].Number());
                    if (part.start < 0) c["start"].Fail("a start cannot be negative");
                    part.speed = static_cast<float>(c.Number("speed", 1));
                    // Has to precede the default end below, which divides by the speed.
                    if (part.speed <= 0) c["speed"].Fail("a speed must be positive");
                    part.clip = LoadClip(c["clip"], database);
                    // Without an "end" the clip plays through once at its speed: start 2, length 3
                    // and speed 1.5 give 2 + 3 / 1.5 = 4. The clip is loaded first because its
                    // length is needed here.
                    part.end = static_cast<float>(c.Number("end", part.start + part.clip->length() / part.speed));
                    if (part.end < part.start) c["end"].Fail("a clip cannot end before it starts");
                    track.parts.push_back(part);
                    last = std::max(last, part.end);
                }
            }
            // Also catches an empty "clips" array when there are no curves.
            if (track.parts.empty()) t.Fail("an animation track needs \"clips\" or \"curves\"");
            // Parts end up in start order whatever the file's order. The sort is stable, so parts
            // with equal starts keep their order, and inline curves stay ahead of clips that start
            // at 0.
            std::stable_sort(track.parts.begin(), track.parts.end(), [](auto& a, auto& b) { return a.start < b.start; });
        } else if (type == "signal") {
            t.AllowKeys({"type", "name", "target", "signals"});
            track.kind = TrackKind::Signal;
            track.signals = ReadTimedCalls(t["signals"]);
            // A signal has no length, so its time alone can extend the timeline.
            for (auto& s : track.signals) last = std::max(last, s.time);
        } else if (type == "audio") {
            t.AllowKeys({"type", "name", "target", "cues"});
            track.kind = TrackKind::Audio;
            JsonCursor cues = t["cues"];
            cues.ExpectArray();
            for (size_t k = 0; k < cues.size(); ++k) {
                JsonCursor c = cues[k];
                c.AllowKeys({"time", "item"});
                Cue cue{static_cast<float>(c["time"].Number()), c["item"].String()};
                if (cue.time < 0) c["time"].Fail("a time cannot be negative");
                if (cue.item.empty()) c["item"].Fail("an audio item id is required");
                track.cues.push_back(cue);
                last = std::max(last, cue.time);
            }
        } else {
            t["type"].Fail("unknown track type \"" + type + "\" (activation, animation, signal, audio)");
        }
        asset->tracks_.push_back(std::move(track));
    }
    // A given duration wins even when it is shorter: with a last end of 4 and "duration" 3, the
    // result is 3. With neither tracks nor a duration it is 0.
    asset->duration_ = static_cast<float>(root.Number("duration", last));
    if (asset->duration_ < 0) root["duration"].Fail("a duration cannot be negative");
    return asset;
}

}  // namespace arbook

ARBOOK_REGISTER_ASSET_LOADER(arbook::TimelineAsset, {".timeline.json"}, [](const arbook::AssetLoadContext& ctx) {
    return arbook::TimelineAsset::Read(ctx.ReadJson(), ctx.path, ctx.database);
});
