// Draws a QR Code with the installed libZebrant and reads it back with the
// installed libZebrantScanner.
#include <Zebrant/barcode.h>
#include <Zebrant/imagescanner.h>
#include <Zebrant/mecard.h>
#include <Zebrant/videoscanner.h>

int main()
{
    std::optional<Zebrant::Barcode> barcode = Zebrant::Barcode::create(Zebrant::BarcodeType::QRCode);
    if (!barcode)
        return 1;
    barcode->setData(QStringLiteral("installed"));
    const Zebrant::ScanResult result = Zebrant::ImageScanner::scan(barcode->toImage(QSizeF(200, 200)));
    const bool parsed = Zebrant::MeCard::parse(QStringLiteral("MECARD:N:Doe;;")).has_value();
    return result.text() == QStringLiteral("installed") && parsed ? 0 : 1;
}
