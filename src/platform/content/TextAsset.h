#pragma once
// A text or binary file as an asset (the engine's TextAsset).

#include <string>

#include "platform/core/Object.h"

namespace arbook {

class TextAsset : public Object {
public:
    TextAsset(std::string name, std::string text) : Object(std::move(name)), text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    const std::string& bytes() const { return text_; }

private:
    std::string text_;
};

}  // namespace arbook
