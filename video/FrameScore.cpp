#include "video/FrameScore.h"

#include <array>
#include <cmath>

namespace selvaro {

namespace {

// Below this mean a frame is black or a fade from black; above, a fade to white.
constexpr double DarkMean = 24;
constexpr double BrightMean = 235;
// A frame whose brightness varies less than this is a flat card, a fade or fog.
constexpr double FlatSpread = 14;
// Titles on a plain ground: few brightness levels even when they contrast.
constexpr double PoorEntropy = 3.0;

} // namespace

bool FrameScore::showsSomething() const
{
    return mean >= DarkMean && mean <= BrightMean && spread >= FlatSpread && entropy >= PoorEntropy;
}

bool FrameScore::betterThan(const FrameScore& other) const
{
    if (showsSomething() != other.showsSomething())
        return showsSomething();
    if (entropy != other.entropy)
        return entropy > other.entropy;
    return spread > other.spread;
}

FrameScore ScoreRgbFrame(const std::uint8_t* pixels, int width, int height, std::size_t stride)
{
    FrameScore score;
    if (width <= 0 || height <= 0)
        return score;
    std::array<std::uint64_t, 256> histogram{};
    double sum = 0;
    double squares = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            // BT.601 luma in integers: 77 + 150 + 29 = 256.
            const unsigned luma = (77u * row[3 * x] + 150u * row[3 * x + 1] + 29u * row[3 * x + 2]) >> 8;
            ++histogram[luma];
            sum += luma;
            squares += double(luma) * luma;
        }
    }
    const double count = double(width) * height;
    score.mean = sum / count;
    score.spread = std::sqrt(std::max(0.0, squares / count - score.mean * score.mean));
    for (const std::uint64_t n : histogram) {
        if (n == 0)
            continue;
        const double p = double(n) / count;
        score.entropy -= p * std::log2(p);
    }
    return score;
}

} // namespace selvaro
