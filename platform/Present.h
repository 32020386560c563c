// The arithmetic of showing a picture on the screen, kept apart from SDL so
// that it can be tested as plain functions: the whole-number scale the
// windows are drawn at, where the picture sits in a larger output (full
// screen), output points back to picture points, the nearest-neighbour copy
// that turns each picture pixel into a scale x scale block, and the changes
// between two pictures.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"

// The largest scales a window may be asked for (command line, settings).
constexpr int kMaxScale = 8;

// The whole-number scale at which a picture of pictureW x pictureH, windowed,
// suits a desktop of desktopW x desktopH: the largest that keeps the window
// inside the desktop and covering at most 85 % of its area; never below 1.
int AutoScale(int desktopW, int desktopH, int pictureW = 640, int pictureH = 480);
// The scale a window asked to be drawn at `asked` (1 to kMaxScale) gets on a
// desktop of desktopW x desktopH: `asked` when the window fits inside the
// desktop, else the largest scale that does (never below 1), so that a
// scale too large for this screen never puts the buttons out of reach.
// An unknown desktop (0 x 0) keeps `asked`.
int FittingScale(int asked, int desktopW, int desktopH, int pictureW = 640, int pictureH = 480);

// Where a picture of pictureW x pictureH is shown in an output of
// outputW x outputH: at the largest whole scale that fits, centred, the rest
// black (letterboxed). An output smaller than the picture gets the picture
// shrunk to fit, keeping its proportions.
TRect FitPicture(int outputW, int outputH, int pictureW, int pictureH);
// The whole scale of a placement (0 when the picture is shrunk).
int PlacementScale(const TRect& placement, int pictureW);

// The picture pixel under output point (x, y) for a picture placed at
// `placement`: exact for whole scales (every output pixel of a block maps to
// its picture pixel); points outside the placement map outside the picture
// (negative or beyond its size), as mouse positions outside a window do.
void OutputToPicture(const TRect& placement, int pictureW, int pictureH, int x, int y, int& px, int& py);

// Copies rect r of src (a picture of srcPitch pixels a row) into dst (dstPitch
// pixels a row) with every pixel as a scale x scale block, the picture's
// top-left at (originX, originY) of dst. The caller keeps the target inside dst.
void ScaleCopy(const std::uint32_t* src, int srcPitch, const TRect& r, std::uint32_t* dst, int dstPitch, int originX,
               int originY, int scale);

// Joins the rectangles of a present where that costs few extra pixels
// (touching or overlapping ones, near ones in the same rows), clipped to a
// picture of width x height; many scattered ones become the one rectangle
// around them all.
void MergeRects(std::vector<TRect>& rects, int width, int height);

// The pixels of a polygon (even-odd rule at pixel centres, as
// TBitmap::FillPolygon fills them) within a width x height picture, as
// rectangles scaled by `scale`: one run of a row each, rows with the same
// runs joined. A window's outline handed to the window system this way costs
// the same at every scale.
std::vector<TRect> PolygonRects(const std::vector<std::pair<int, int>>& points, int width, int height, int scale);
