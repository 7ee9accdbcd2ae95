/*
 * Resizes the particle arrays together, frees slots by moving the last particle down, and picks
 * random directions.
 */
#include "platform/particles/ParticleBuffer.h"

#include <algorithm>
#include <cmath>

namespace arbook {

void ParticleBuffer::Reserve(int n) {
    n = std::max(n, 0);
    const size_t size = static_cast<size_t>(n);
    for (auto* a : {&px, &py, &pz, &vx, &vy, &vz, &age, &lifetime, &startSize, &rotation, &random})
        a->resize(size);
    startColor.resize(size);
    capacity_ = n;
    count_ = std::min(count_, n);
}

void ParticleBuffer::Kill(int i) {
    // When `i` is the last particle, dropping the count is enough.
    const int last = --count_;
    if (i == last) return;
    px[i] = px[last], py[i] = py[last], pz[i] = pz[last];
    vx[i] = vx[last], vy[i] = vy[last], vz[i] = vz[last];
    age[i] = age[last], lifetime[i] = lifetime[last];
    startSize[i] = startSize[last], rotation[i] = rotation[last], random[i] = random[last];
    startColor[i] = startColor[last];
}

Vec3 ParticleRandom::OnUnitSphere() {
    // A sphere's area is spread evenly over its height, so a uniform z and angle give a uniform
    // direction.
    const float z = Range(-1.0f, 1.0f);
    const float a = value() * 6.28318530718f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

}  // namespace arbook
