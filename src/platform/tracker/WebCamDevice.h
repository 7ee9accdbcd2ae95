#pragma once
// A camera the device offers, as WebCamTexture::devices() lists it.

#include <string>

namespace arbook {

struct WebCamDevice {
    std::string name;  // what the camera calls itself (its V4L2 card name, or the source's description)
    bool isFrontFacing = false;
    std::string path;  // the V4L2 node ("/dev/video0"); empty for the AR camera's own source
};

}  // namespace arbook
