#pragma once
// Copies a texture into a render texture through the render device, as a full-target quad.

namespace arbook {

class RenderTexture;
class Texture;

class VideoBlit {
public:
    // Creates `target` when needed; false when it cannot be created.
    static bool Copy(Texture& source, RenderTexture& target);
};

}  // namespace arbook
