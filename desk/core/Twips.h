// Twips to pixels: the forms' sizes are kept in twips, at 15 twips per pixel.
#pragma once

#include <QRect>

constexpr int TwipsPerPixel = 15;

constexpr int Px(int twips) { return twips / TwipsPerPixel; }

constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}
