#pragma once
// Reading back what was drawn. Both read the framebuffer bound for reading (after a frame: the one
// the frame was drawn into); call them before Present, since a swapped window buffer is undefined.
#include <cstdint>
#include <string>
#include <vector>

namespace dt::gfx {

// RGBA8 pixels of a rectangle, rows bottom-up as GL stores them (row 0 is the bottom of the rect).
std::vector<uint8_t> ReadPixelsRgba(int x, int y, int width, int height);

// Writes the whole current framebuffer (size from GraphicsContext::Current(), else the viewport)
// as a PNG, top row first. False, with a logged error, when nothing can be read or written.
bool SaveScreenshotPng(const std::string& path);

// Writes RGBA8 pixels stored bottom-up (as ReadPixelsRgba returns them) as a PNG.
bool WritePngRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& bottomUpRgba);

}  // namespace dt::gfx
