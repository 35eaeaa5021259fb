#ifndef ZEBRANT_TILTEDSYMBOL_H
#define ZEBRANT_TILTEDSYMBOL_H

// Where a linear or stacked symbol lies at a slant, and the picture of that
// place turned upright. Bars make the edges of a patch of the picture run one
// way: the gradients of a patch across bars all point along the symbol, those
// of text, texture and noise in many directions. Neighbouring patches whose
// gradients agree on a direction make one barred region; its direction and
// extent say how to cut it out and turn it so that the bars stand upright,
// which is how the reader's row scans expect them.

#include <Zebrant/zebrantscanner_export.h>

#include "reader/symbolsearch.h"

#include <ZXing/ImageView.h>
#include <ZXing/Point.h>

#include <vector>

namespace Zebrant {

// A place where parallel bars lie, in the view's coordinates.
struct BarredRegion
{
    ZXing::PointF centre;
    ZXing::PointF across; // unit vector across the bars, along the symbol
    double length = 0;    // along `across`
    double height = 0;    // along the bars
    int patches = 0;      // how many barred patches make it up
};

// The unit vector across the bars the picture shows near the line from a to
// b, within halfWidth pixels either side of it, or nothing (a zero vector)
// where the edges there do not agree on one direction.
ZEBRANTSCANNER_AUTOTEST_EXPORT ZXing::PointF barsAcross(const ZXing::ImageView &view, ZXing::PointF a,
                                                        ZXing::PointF b, double halfWidth);

// across, a first guess of the direction across bars around centre (a
// place length long across them and height along them), refined to within a
// tenth of a degree: the direction along which points most of a bar's height
// apart look most alike. Gradients tell the direction only roughly, as the
// few pixels of a sharp edge lean its gradients towards the diagonals.
ZEBRANTSCANNER_AUTOTEST_EXPORT ZXing::PointF refinedAcross(const ZXing::ImageView &view, ZXing::PointF centre,
                                                           ZXing::PointF across, double length, double height);

// The barred regions of the view that lie at a slant (more than a degree or
// two off both axes), largest first, at most maxRegions.
ZEBRANTSCANNER_AUTOTEST_EXPORT std::vector<BarredRegion> tiltedBarredRegions(const ZXing::ImageView &view,
                                                                            size_t maxRegions);

// The region with a quiet zone around it, turned so that `across` points
// right, sampled at scale pixels for each pixel of the view. origin and the
// two steps map it back: the centre of pixel (x, y) of the copy shows the
// view's point origin + (x + 0.5) * stepX + (y + 0.5) * stepY.
struct UprightCopy
{
    LuminanceCopy picture;
    ZXing::PointF origin;
    ZXing::PointF stepX;
    ZXing::PointF stepY;

    ZXing::PointF toView(ZXing::PointF p) const { return origin + p.x * stepX + p.y * stepY; }
};

// Nothing (an empty picture) where the region holds more pixels than maxPixels at scale 1.
ZEBRANTSCANNER_AUTOTEST_EXPORT UprightCopy uprightCopy(const ZXing::ImageView &view, const BarredRegion &region,
                                                       qint64 maxPixels);

} // namespace Zebrant

#endif // ZEBRANT_TILTEDSYMBOL_H
