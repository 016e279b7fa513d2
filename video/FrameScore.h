#pragma once

#include <cstddef>
#include <cstdint>

namespace selvaro {

// How much a frame shows, read from its brightness alone.
struct FrameScore
{
    double mean = 0;    // 0..255
    double spread = 0;  // standard deviation of the brightness
    double entropy = 0; // of the 256-bin brightness histogram, in bits (0..8)

    // Not black, not washed out, not one flat colour: a frame worth showing.
    bool showsSomething() const;
    // Orders frames: the more varied the brightness, the more the frame shows.
    bool betterThan(const FrameScore& other) const;
};

// Scores RGB888 pixels: `width` pixels of 3 bytes per row, rows `stride` bytes apart.
FrameScore ScoreRgbFrame(const std::uint8_t* pixels, int width, int height, std::size_t stride);

} // namespace selvaro
