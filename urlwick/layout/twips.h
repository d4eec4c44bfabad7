#pragma once

#include <QRect>

#include <cmath>

// Window geometry is given in twips, 1440 to the inch; Qt's device-independent pixels are 96 to
// the inch, so one of them is 15 twips.
namespace Twips {

inline constexpr int PerPixel = 15;

inline int toPixels(double twips)
{
    return int(std::lround(twips / PerPixel));
}

inline double fromPixels(int pixels)
{
    return double(pixels) * PerPixel;
}

inline QRect toPixels(double left, double top, double width, double height)
{
    return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
}

} // namespace Twips
