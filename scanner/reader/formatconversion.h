/*
 * Converts barcode formats to and from zxing-cpp's.
 */
#ifndef ZEBRANT_FORMATCONVERSION_H
#define ZEBRANT_FORMATCONVERSION_H

#include "format.h"

#include <ZXing/BarcodeFormat.h>

namespace Zebrant {

// An empty set becomes Any.
ZEBRANTSCANNER_AUTOTEST_EXPORT ZXing::BarcodeFormats formatsToZXing(Format::BarcodeFormats formats);
// MicroQRCode gives QRCode, an unlisted format NoFormat.
ZEBRANTSCANNER_AUTOTEST_EXPORT Format::BarcodeFormat formatFromZXing(ZXing::BarcodeFormat format);

} // namespace Zebrant

#endif // ZEBRANT_FORMATCONVERSION_H
