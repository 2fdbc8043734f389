#pragma once

#include <cstdint>
#include <vector>

/** The whole X screen as 0xRRGGBB pixels, row by row; empty when there is no display. */
struct ScreenPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};

ScreenPixels captureScreen();
