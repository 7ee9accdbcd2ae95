/*
 * Fans one page event out to the page's experiences. The constructor stores a reference to each
 * experience and then joins it to this collection; afterwards the page-wide operations walk those
 * references in order and call the matching ...Behavior directly.
 */
#include "tracking/PageExperienceCollection.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace arbook {

PageExperienceCollection::PageExperienceCollection(const std::vector<PageExperience*>& _pageExperiences) {
    pageExperiences_.reserve(_pageExperiences.size());
    // Null entries are stored too and skipped by the loops. The list is complete before the first
    // Init runs.
    for (auto* e : _pageExperiences) pageExperiences_.emplace_back(e);
    for (auto* e : _pageExperiences)
        if (e) e->Init(this);
}

template <class F>
void PageExperienceCollection::ForEach(F&& f) {
    // The reference is resolved anew at each step, so an experience destroyed by an earlier one's
    // behaviour yields null here.
    for (size_t i = 0; i < pageExperiences_.size(); ++i)
        if (PageExperience* e = pageExperiences_[i].get()) f(*e);
}

void PageExperienceCollection::IntroComplete() {
    ForEach([](PageExperience& e) {
        if (e.enableOnIntroComplete) e.TurnOnExperienceBehavior();
    });
}

void PageExperienceCollection::TurnOnExperiences() {
    // Loops by hand rather than through ForEach because the reference is needed again after the
    // call.
    for (auto& ref : pageExperiences_) {
        PageExperience* e = ref.get();
        if (!e) continue;
        e->TurnOnExperienceBehavior();
        // The behaviour may have destroyed its own object at once; its name went with it.
        if (PageExperience* still = ref.get()) Log::Info("Turning on " + still->sceneObject()->name());
    }
}

void PageExperienceCollection::TurnOffExperiences() {
    ForEach([](PageExperience& e) { e.TurnOffExperienceBehavior(); });
}

void PageExperienceCollection::TargetFound() {
    ForEach([](PageExperience& e) { e.TargetFoundBehavior(); });
}

void PageExperienceCollection::TargetLost() {
    ForEach([](PageExperience& e) { e.TargetLostBehavior(); });
}

void PageExperienceCollection::ResetAll() {
    ForEach([](PageExperience& e) { e.ResetExperienceBehavior(); });
}

void PageExperienceCollection::ResetAllExceptThis(const PageExperience* experience) {
    ForEach([experience](PageExperience& e) {
        // A null `experience` matches nothing, so all of them are reset.
        if (&e != experience) e.ResetExperienceBehavior();
    });
}

}  // namespace arbook
