#pragma once

#include <memory>

#include "platform/render/gles/GlesPlatform.h"

namespace arbook {

// An OpenGL ES 3.0 context with no window: Mesa's surfaceless platform when present, else the
// default EGL display with a tiny pbuffer. The driver renders into its own framebuffers.
class EglHeadlessPlatform final : public GlesPlatform {
public:
    // Throws GlesError naming the step that failed and the EGL error.
    EglHeadlessPlatform();
    ~EglHeadlessPlatform() override;

    std::string description() const override;
    void MakeCurrent() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace arbook
