#pragma once
// A picture's display list painted with GDI: scaled into a rectangle with
// its aspect kept, centred, the rest of the rectangle in the picture's
// background.
#include <windows.h>

#include <string>

#include "app/pictures/DisplayList.h"

namespace win32 {

// Straight onto the device context.
void PaintDisplayList(HDC dc, const RECT& target, const pictures::TDisplayList& picture);

// Through a bitmap in memory, copied in one step: a redraw does not flicker.
void PaintDisplayListBuffered(HDC dc, const RECT& target, const pictures::TDisplayList& picture);

// The picture painted at its own size (a unit a pixel) and written as a PNG
// file, under a temporary name first: no half-written file is left under
// the name. Throws std::runtime_error naming the file and the step.
void WriteDisplayListPng(const pictures::TDisplayList& picture, const std::wstring& path);

}  // namespace win32
