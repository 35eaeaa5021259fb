/*
 * Encodes a fixed text as a QR Code, draws it at the size the barcode prefers and tells through
 * the exit status whether an image came out, 0 for yes, 1 for no.
 */
#include <Zebrant/barcode.h>

#include <QtGui/QGuiApplication>

#include <cstdio>

// Draws a symbol with the generation library alone.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::BarcodeType::QRCode);
    if (!barcode)
        return 1;
    barcode->setData(QStringLiteral("generation only"));
    const QImage image = barcode->toImage(barcode->preferredSize(1.0));
    if (image.isNull()) {
        std::fprintf(stderr, "no image: %s\n", qPrintable(barcode->errorString()));
        return 1;
    }
    return 0;
}
