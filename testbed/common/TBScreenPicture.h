#pragma once

#include <string>

// What a phone's camera sees when it is held up to a screen showing a QR code: the oven's display
// with its binding code, or a phone showing a sharing code. The picture is framed like the app's
// scan page (a 375 x 724-point page at twice the scale, under a 44-point bar), with the code in
// the middle of its scan square, so the app can play it as its camera on a machine without one
// (KORVEL_CAMERA).
namespace TBScreenPicture {

// Picture size in pixels.
constexpr int width = 750;
constexpr int height = 1448;

// PNG bytes of the screen showing text as a QR code; empty when the text does not fit a code.
std::string png(const std::string& text);

} // namespace TBScreenPicture
