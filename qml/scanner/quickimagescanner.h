/*
 * Turns a URL, path or image into a read on a private thread pool and queues the answer back to
 * the object's own thread. A refused source takes the same queued route, so scan() has returned
 * its number before finished() repeats it. Workers get copies of the formats and the token and
 * never touch the members.
 */
#ifndef ZEBRANT_QUICKIMAGESCANNER_H
#define ZEBRANT_QUICKIMAGESCANNER_H

#include <Zebrant/format.h>
#include <Zebrant/scancancellation.h>
#include <Zebrant/scanresult.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QThreadPool>
#include <QtCore/QVariant>
#include <QtGui/QImage>
#include <QtQml/QJSValue>
#include <QtQml/qqmlregistration.h>

namespace Zebrant {

class QuickImageScanner : public QObject
{
    Q_OBJECT
    // One name only: with QML_ELEMENT beside it, Qt 6.8 would also export
    // the class name.
    QML_NAMED_ELEMENT(ImageScanner)
    Q_PROPERTY(Zebrant::Format::BarcodeFormats formats READ formats WRITE setFormats NOTIFY formatsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit QuickImageScanner(QObject *parent = nullptr);
    ~QuickImageScanner() override;

    Format::BarcodeFormats formats() const;
    void setFormats(Format::BarcodeFormats formats);
    bool busy() const;

    Q_INVOKABLE int scan(const QVariant &source, const QJSValue &callback = QJSValue());
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void formatsChanged();
    void busyChanged();
    void finished(int request, const QList<Zebrant::ScanResult> &results, const QString &errorString);

private:
    struct Source
    {
        QImage image;
        QString path;
        QString errorString;
    };
    static Source sourceOf(const QVariant &source);
    void deliver(int request, const QList<ScanResult> &results, const QString &errorString);

    Format::BarcodeFormats m_formats = Format::NoFormat;
    // Each read copies this token as it is queued. cancel() trips it and then puts in a fresh one,
    // or later scans would start out cancelled.
    ScanCancellation m_cancellation;
    QHash<int, QJSValue> m_callbacks;
    int m_lastRequest = 0;
    // Counts requests from scan() to deliver(), refused ones included. Two overlapping scans go 0,
    // 1, 2, 1, 0, and busyChanged() is emitted only on leaving and reaching 0.
    int m_running = 0;
    QThreadPool m_threads;
};

} // namespace Zebrant

#endif // ZEBRANT_QUICKIMAGESCANNER_H
