#pragma once
// The experiences of one page in component order, driven together by the page's
// ExperienceControl. Each loop calls the experiences' virtual operations directly, in order; an
// experience destroyed meanwhile is skipped.

#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "tracking/PageExperience.h"

namespace arbook {

class PageExperienceCollection {
public:
    // Every experience joins this collection (Init) in order.
    explicit PageExperienceCollection(const std::vector<PageExperience*>& _pageExperiences);
    PageExperienceCollection(const PageExperienceCollection&) = delete;
    PageExperienceCollection& operator=(const PageExperienceCollection&) = delete;

    const std::vector<Ref<PageExperience>>& pageExperiences() const { return pageExperiences_; }

    // Turns on the experiences that wait for the intro's end.
    void IntroComplete();
    void TurnOnExperiences();
    void TurnOffExperiences();
    void TargetFound();
    void TargetLost();
    void ResetAll();
    void ResetAllExceptThis(const PageExperience* experience);

    // Expires when the collection is gone, so its experiences stop reading it.
    std::weak_ptr<const bool> aliveToken() const { return alive_; }

private:
    template <class F>
    void ForEach(F&& f);

    std::vector<Ref<PageExperience>> pageExperiences_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace arbook
