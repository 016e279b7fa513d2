#include "bench/editor/TestPictures.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace selvaro::bench {

namespace {

struct Patch
{
    double x, y;       // centre, as a fraction of the width and height
    double radius;     // as a fraction of the height
    double r, g, b;    // added at the centre, fading out to the edge
};

// xorshift32: grain for 24 million pixels without the cost of <random>.
class Grain
{
public:
    explicit Grain(std::uint32_t seed) : m_state(seed ? seed : 1) {}
    // A value in about -Amplitude..Amplitude, heaped towards zero.
    int Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return int(m_state & 0x1f) + int((m_state >> 5) & 0x1f) - 31;
    }

private:
    std::uint32_t m_state;
};

int Clamp(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

} // namespace

QImage PaintTestPicture(const QSize& size, std::uint32_t seed)
{
    QImage picture(size, QImage::Format_RGB32);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Patch> patches;
    for (int i = 0; i < 7; ++i)
        patches.push_back({unit(random), unit(random), 0.1 + 0.35 * unit(random), 160 * unit(random) - 80,
                           160 * unit(random) - 80, 160 * unit(random) - 80});

    Grain grain(seed);
    const double width = size.width();
    const double height = size.height();
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const double fy = y / height;
        // Sky above the horizon at 55 %, warm ground below.
        const bool sky = fy < 0.55;
        const double t = sky ? fy / 0.55 : (fy - 0.55) / 0.45;
        const double baseR = sky ? 70 + 120 * t : 150 - 90 * t;
        const double baseG = sky ? 120 + 90 * t : 120 - 60 * t;
        const double baseB = sky ? 210 - 20 * t : 70 - 30 * t;
        for (int x = 0; x < size.width(); ++x) {
            const double fx = x / width;
            double r = baseR + 25 * fx;
            double g = baseG + 10 * std::sin(6.0 * fx);
            double b = baseB - 20 * fx;
            for (const Patch& patch : patches) {
                const double dx = (fx - patch.x) * width / height;
                const double dy = fy - patch.y;
                const double fade = 1.0 - (dx * dx + dy * dy) / (patch.radius * patch.radius);
                if (fade > 0) {
                    r += patch.r * fade;
                    g += patch.g * fade;
                    b += patch.b * fade;
                }
            }
            const int noise = grain.Next() / 2;
            row[x] = qRgb(Clamp(r + noise + grain.Next() / 8), Clamp(g + noise), Clamp(b + noise));
        }
    }
    return picture;
}

} // namespace selvaro::bench
