#ifndef ZEBRANT_TESTS_CODEFREEPICTURES_H
#define ZEBRANT_TESTS_CODEFREEPICTURES_H

// Pictures that hold no code at all, as a camera or a scanner sees them: a
// plain ground with sensor noise, blotchy and streaky textures, a lit
// gradient, a printed page of words. Drawn from a seed, so that every run
// and every release sees the same pixels. Also noise over a picture that
// does hold a code, for the reads that must still find it.

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZebrantTest {

enum class CodeFreeKind {
    PlainNoise,     // a flat ground and gaussian sensor noise
    Blotches,       // a coarse random field smoothly enlarged, with noise
    VerticalStreaks, // noise that runs down the picture, as scratched or brushed surfaces do
    Gradient,       // a lit wall: light falling off across the picture, with noise
    TextPage,       // lines of printed words
};

struct CodeFreeScene
{
    CodeFreeKind kind;
    int ground;   // mean luminance
    double sigma; // noise
    quint32 seed;
};

inline double gaussian(QRandomGenerator &random)
{
    // Box-Muller; 1 - u keeps the logarithm's argument above 0.
    const double u = 1.0 - random.generateDouble();
    const double v = random.generateDouble();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
}

inline uchar clampedLuminance(double value)
{
    return uchar(std::clamp(int(std::lround(value)), 0, 255));
}

inline void addNoise(QImage &grey, double sigma, QRandomGenerator &random)
{
    if (sigma <= 0)
        return;
    for (int y = 0; y < grey.height(); ++y) {
        uchar *row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = clampedLuminance(row[x] + sigma * gaussian(random));
    }
}

// Noise over a copy of the picture, in Format_Grayscale8.
inline QImage withNoise(const QImage &picture, double sigma, quint32 seed)
{
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QRandomGenerator random(seed);
    addNoise(grey, sigma, random);
    return grey;
}

inline QImage flatGround(const QSize &size, int ground)
{
    QImage grey(size, QImage::Format_Grayscale8);
    grey.fill(uchar(ground));
    return grey;
}

inline QImage blotches(const QSize &size, int ground, QRandomGenerator &random)
{
    QImage coarse(qMax(2, size.width() / 40), qMax(2, size.height() / 40), QImage::Format_Grayscale8);
    for (int y = 0; y < coarse.height(); ++y) {
        uchar *row = coarse.scanLine(y);
        for (int x = 0; x < coarse.width(); ++x)
            row[x] = clampedLuminance(ground + 50 * gaussian(random));
    }
    return coarse.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

inline QImage verticalStreaks(const QSize &size, int ground, QRandomGenerator &random)
{
    QImage grey(size, QImage::Format_Grayscale8);
    std::vector<double> column(size_t(size.width()));
    for (double &value : column)
        value = ground + 30 * gaussian(random);
    for (int y = 0; y < size.height(); ++y) {
        uchar *row = grey.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            // Each column drifts slowly, so that streaks come and go.
            column[size_t(x)] = 0.97 * column[size_t(x)] + 0.03 * (ground + 30 * gaussian(random));
            row[x] = clampedLuminance(column[size_t(x)]);
        }
    }
    return grey;
}

inline QImage gradient(const QSize &size, int ground)
{
    QImage grey(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        uchar *row = grey.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const double dx = double(x) / size.width() - 0.3;
            const double dy = double(y) / size.height() - 0.2;
            row[x] = clampedLuminance(ground * (1.3 - 0.8 * std::sqrt(dx * dx + dy * dy)));
        }
    }
    return grey;
}

inline QImage textPage(const QSize &size, int ground, QRandomGenerator &random)
{
    static const QStringList words = {
        QStringLiteral("the"),     QStringLiteral("order"),   QStringLiteral("arrived"), QStringLiteral("in"),
        QStringLiteral("three"),   QStringLiteral("boxes"),   QStringLiteral("invoice"), QStringLiteral("number"),
        QStringLiteral("Monday"),  QStringLiteral("12.50"),   QStringLiteral("kg"),      QStringLiteral("please"),
        QStringLiteral("sign"),    QStringLiteral("below"),   QStringLiteral("lll"),     QStringLiteral("IIII"),
        QStringLiteral("warehouse"), QStringLiteral("|||"),   QStringLiteral("1111"),    QStringLiteral("millimetre"),
    };
    QImage grey = flatGround(size, ground);
    QPainter painter(&grey);
    painter.setPen(QColor(20, 20, 20));
    for (int line = 0, pixelSize = 11; line < 3; ++line, pixelSize += 7) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixelSize);
        painter.setFont(font);
        const int lineHeight = pixelSize * 3 / 2;
        const int top = line * size.height() / 3;
        for (int y = top + lineHeight; y < top + size.height() / 3; y += lineHeight) {
            QString text;
            while (text.size() * pixelSize / 2 < size.width())
                text += words.at(int(random.bounded(quint32(words.size())))) + QLatin1Char(' ');
            painter.drawText(8, y, text);
        }
    }
    return grey;
}

// The picture of the scene, in Format_Grayscale8.
inline QImage codeFreePicture(const CodeFreeScene &scene, const QSize &size = QSize(1280, 720))
{
    QRandomGenerator random(scene.seed);
    QImage grey;
    switch (scene.kind) {
    case CodeFreeKind::PlainNoise:
        grey = flatGround(size, scene.ground);
        break;
    case CodeFreeKind::Blotches:
        grey = blotches(size, scene.ground, random);
        break;
    case CodeFreeKind::VerticalStreaks:
        grey = verticalStreaks(size, scene.ground, random);
        break;
    case CodeFreeKind::Gradient:
        grey = gradient(size, scene.ground);
        break;
    case CodeFreeKind::TextPage:
        grey = textPage(size, scene.ground, random);
        break;
    }
    addNoise(grey, scene.sigma, random);
    return grey;
}

inline const char *kindName(CodeFreeKind kind)
{
    switch (kind) {
    case CodeFreeKind::PlainNoise:
        return "noise";
    case CodeFreeKind::Blotches:
        return "blotches";
    case CodeFreeKind::VerticalStreaks:
        return "streaks";
    case CodeFreeKind::Gradient:
        return "gradient";
    case CodeFreeKind::TextPage:
        return "text";
    }
    return "?";
}

// Every kind on dark, middle and light grounds at several noise levels:
// seeds from `firstSeed` on, one per picture.
inline QList<CodeFreeScene> codeFreeScenes(quint32 firstSeed = 1)
{
    QList<CodeFreeScene> scenes;
    quint32 seed = firstSeed;
    for (const double sigma : {10.0, 15.0, 20.0, 30.0, 40.0}) {
        for (const int ground : {48, 128, 208})
            scenes.append({CodeFreeKind::PlainNoise, ground, sigma, seed++});
    }
    for (const int ground : {90, 170}) {
        scenes.append({CodeFreeKind::Blotches, ground, 12, seed++});
        scenes.append({CodeFreeKind::VerticalStreaks, ground, 8, seed++});
        scenes.append({CodeFreeKind::Gradient, ground, 15, seed++});
    }
    scenes.append({CodeFreeKind::TextPage, 235, 6, seed++});
    scenes.append({CodeFreeKind::TextPage, 200, 15, seed++});
    return scenes;
}

} // namespace ZebrantTest

Q_DECLARE_METATYPE(ZebrantTest::CodeFreeScene)

#endif // ZEBRANT_TESTS_CODEFREEPICTURES_H
