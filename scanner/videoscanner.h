/*
 * Reads codes from the frames of a QVideoSink and reports them through properties and signals. The
 * state sits in VideoScannerPrivate and belongs to the scanner's thread, while a shared worker
 * does the reading. Its answers return through that thread's event loop, where results are
 * updated.
 */
#ifndef ZEBRANT_VIDEOSCANNER_H
#define ZEBRANT_VIDEOSCANNER_H

#include <Zebrant/format.h>
#include <Zebrant/scanresult.h>
#include <Zebrant/zebrantscanner_export.h>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtMultimedia/QVideoSink>

#include <memory>

namespace Zebrant {

class VideoScannerPrivate;

class ZEBRANTSCANNER_EXPORT VideoScanner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Zebrant::ScanResult result READ result NOTIFY resultChanged)
    Q_PROPERTY(QList<Zebrant::ScanResult> results READ results NOTIFY resultsChanged)
    Q_PROPERTY(Zebrant::Format::BarcodeFormats formats READ formats WRITE setFormats NOTIFY formatsChanged)
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(int holdTime READ holdTime WRITE setHoldTime NOTIFY holdTimeChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QRectF scanRegion READ scanRegion WRITE setScanRegion NOTIFY scanRegionChanged)

public:
    // In milliseconds: a code last seen at 1000 stays in view until about 1500.
    static constexpr int defaultHoldTime = 500;

    explicit VideoScanner(QObject *parent = nullptr);
    // Must be defined where VideoScannerPrivate is complete, since unique_ptr deletes it there.
    ~VideoScanner() override;

    ScanResult result() const;
    QList<ScanResult> results() const;

    Format::BarcodeFormats formats() const;
    void setFormats(Format::BarcodeFormats formats);

    QVideoSink *videoSink() const;
    // Takes no ownership: the sink is held in a QPointer, which turns null when it is destroyed.
    void setVideoSink(QVideoSink *sink);

    int holdTime() const;
    void setHoldTime(int milliseconds);

    bool active() const;
    void setActive(bool active);

    QRectF scanRegion() const;
    void setScanRegion(const QRectF &region);

Q_SIGNALS:
    void resultChanged(const Zebrant::ScanResult &scanResult);
    void resultContentChanged(const Zebrant::ScanResult &scanResult);
    void resultsChanged();
    // A connected slot may destroy the scanner, so the emitting code must not touch members
    // afterwards without checking.
    void codeFound(const Zebrant::ScanResult &scanResult);
    void formatsChanged();
    void videoSinkChanged();
    void holdTimeChanged();
    void activeChanged();
    void scanRegionChanged();

private:
    // Not d_ptr, which would hide QObject's own.
    Q_DECLARE_PRIVATE_D(d, VideoScanner)
    std::unique_ptr<VideoScannerPrivate> d;
};

} // namespace Zebrant

#endif // ZEBRANT_VIDEOSCANNER_H
