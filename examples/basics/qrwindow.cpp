// A QR Code in a window, redrawn to fit when the window is resized; S saves
// it as qr.png. Usage: qrwindow [TEXT]
#include <Zebrant/barcode.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QRasterWindow>

#include <cstdio>
#include <optional>

class QrWindow : public QRasterWindow
{
public:
    explicit QrWindow(const QString &text)
        : m_barcode(Zebrant::Barcode::create(Zebrant::QRCode))
    {
        m_barcode->setData(text);
        // The preferred size is the module image at 4 pixels per module.
        const QSizeF size = m_barcode->preferredSize(devicePixelRatio());
        resize(size.toSize().expandedTo(QSize(200, 200)));
        setTitle(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
        // Whole pixels per module: the largest symbol that fits, sharp.
        const QImage image = m_barcode->toImage(size());
        painter.drawImage((width() - image.width()) / 2, (height() - image.height()) / 2, image);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_S)
            return;
        const QImage image = m_barcode->toImage(QSizeF(400, 400));
        if (image.isNull() || !image.save(QStringLiteral("qr.png")))
            std::fprintf(stderr, "cannot save qr.png: %s\n", qPrintable(m_barcode->errorString()));
        else
            std::printf("saved qr.png\n");
    }

private:
    std::optional<Zebrant::Barcode> m_barcode;
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QrWindow window(arguments.size() > 1 ? arguments.at(1) : QStringLiteral("https://example.org"));
    window.show();
    return app.exec();
}
