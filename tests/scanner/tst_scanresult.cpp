/*
 * Builds ScanResult values from zxing-cpp reader results and checks what they report, how they
 * share their data and how they appear through Qt's meta-object system. The helpers in the unnamed
 * namespace form a chain: a QRect becomes four corners, the corners go into a ReaderResult, and
 * ScanResultPrivate::fromZXingResult turns that into the value under test. Text results are put
 * together by hand, while binary ones come from a QR Code picture that is really read. Ownership
 * is checked through the private record behind a result, by comparing its address and its
 * reference count. No state is kept between tests; table-driven tests get their rows from the slot
 * of the same name ending in _data.
 */
#include "scanresult_p.h"
#include "symbolpictures.h"

#include <Zebrant/scanresult.h>

#include <ZXing/ReadBarcode.h>

#include <QtCore/QMetaProperty>
#include <QtTest/QtTest>

#include <thread>
#include <vector>

using namespace Zebrant;

namespace {

using Corners = std::array<QPoint, 4>;

// Corners go in the order top left, top right, bottom right, bottom left as the symbol itself is
// oriented, so a turned symbol may start with any corner of the picture.
ZXing::Position positionOf(const Corners &corners)
{
    const auto point = [](const QPoint &p) { return ZXing::PointI(p.x(), p.y()); };
    return ZXing::Position(point(corners[0]), point(corners[1]), point(corners[2]), point(corners[3]));
}

// The corners are the outermost pixels inside the rectangle, because QRect's right and bottom are
// left + width - 1 and top + height - 1. QRect(10, 20, 30, 1) gives x 10 and 39 with y 20 for all
// four corners; a bounding rectangle taken over them must add the one back to return to a width of
// 30 and a height of 1.
Corners cornersOf(const QRect &rect)
{
    return {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
}

// A reader result carrying text, as a linear reader builds it.
ReaderResult textReaderResult(const QByteArray &utf8, const QRect &rect = QRect(10, 20, 30, 1),
                               ZXing::BarcodeFormat format = ZXing::BarcodeFormat::Code128)
{
    // The zeros stand in the place of the scan line's row and its start and end; setPosition()
    // then replaces the position they lead to with the wanted corners.
    ReaderResult result(utf8.toStdString(), 0, 0, 0, format, {});
    result.setPosition(positionOf(cornersOf(rect)));
    return result;
}

// A reader result carrying binary content: a QR Code under the binary ECI, read back.
ReaderResult binaryReaderResult(const QByteArray &bytes, const QRect &rect = QRect(10, 20, 30, 1))
{
    // The view handed to the reader takes one brightness byte per pixel, hence Grayscale8.
    // ImageView does not own its pixels, so the converted image must stay alive for the whole of
    // ReadBarcode(), and bytesPerLine() is passed because QImage may pad its rows.
    const QImage image = ZebrantTest::binaryQrCodePicture(bytes).image.convertToFormat(QImage::Format_Grayscale8);
    ReaderResult result = ZXing::ReadBarcode(
        ZXing::ImageView(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                         int(image.bytesPerLine())));
    // The place where the symbol was found in the picture is overwritten, so that a test can
    // choose the rectangle and compare binary results as exactly as text ones.
    result.setPosition(positionOf(cornersOf(rect)));
    return result;
}

// The identity transform leaves the corners where they are, so boundingRect() of the result is the
// rectangle passed in.
ScanResult textResult(const QByteArray &utf8, const QRect &rect = QRect(10, 20, 30, 1),
                      ZXing::BarcodeFormat format = ZXing::BarcodeFormat::Code128)
{
    return ScanResultPrivate::fromZXingResult(textReaderResult(utf8, rect, format), QTransform());
}

// The format of such a result is QR Code, not the Code 128 that textResult() uses by default, so
// the two differ in format even where their bytes and rectangle agree.
ScanResult binaryResult(const QByteArray &bytes, const QRect &rect = QRect(10, 20, 30, 1))
{
    return ScanResultPrivate::fromZXingResult(binaryReaderResult(bytes, rect), QTransform());
}

// Reads the count without adding a reference, so a result that nobody shares gives 1. The relaxed
// load orders nothing: the number is exact only while no other thread copies or drops the result.
int shareCount(const ScanResult &result)
{
    return ScanResultPrivate::get(result)->ref.loadRelaxed();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot ending in
// _data before its namesake, once, to fill the table of rows that QFETCH reads from.
class tst_ScanResult : public QObject
{
    Q_OBJECT

private slots:
    void emptyResult();
    void everyEmptyResultHasItsOwnRecord();
    void equality_data();
    void equality();
    void textVersusBinary_data();
    void textVersusBinary();
    void copiesShareOneRecord();
    void assignmentMovesToTheOtherRecord();
    void copiesOnManyThreadsKeepTheCount();
    void movesTakeTheRecordOver();
    void swapExchangesTheRecords();
    void isRelocatableAndShared();
    void hashFollowsEquality_data();
    void hashFollowsEquality();
    void equalResultsAreOneSetMember();
    void debugStreaming_data();
    void debugStreaming();
    void invalidReaderResultIsEmpty();
    void textIsDecodedAsUtf8InFull_data();
    void textIsDecodedAsUtf8InFull();
    void boundingRectFromFourCorners_data();
    void boundingRectFromFourCorners();
    void positionKeepsTheCornersInOrder_data();
    void positionKeepsTheCornersInOrder();
    void bottomToTopFlip_data();
    void bottomToTopFlip();
    void symbologyIdentifierAndMirroring_data();
    void symbologyIdentifierAndMirroring();
    void unknownReaderFormatKeepsContent();
    void gadgetProperties_data();
    void gadgetProperties();
    void gadgetPropertiesReadTheAccessors();
    void pointPropertiesReadAsPolygonsAndLists_data();
    void pointPropertiesReadAsPolygonsAndLists();
    void travelsInVariant();
};

// An empty result hands out null values, not merely empty ones, and its rectangle is the null
// QRect() with width and height 0. That keeps it apart from a symbol whose four corners coincide,
// which still covers one pixel.
void tst_ScanResult::emptyResult()
{
    const ScanResult a;
    const ScanResult b;
    QCOMPARE(a, b);
    QVERIFY(!a.hasContent());
    QVERIFY(!a.hasText());
    QVERIFY(!a.hasBinaryData());
    QVERIFY(a.content().isNull());
    QVERIFY(a.text().isNull());
    QVERIFY(a.binaryData().isNull());
    QCOMPARE(a.format(), Format::NoFormat);
    QCOMPARE(a.boundingRect(), QRect());
    QVERIFY(a.boundingRect().isNull());
    QCOMPARE(a.boundingRect().width(), 0);
    QCOMPARE(a.boundingRect().height(), 0);
}

// Since two empty results have different records, their equality in emptyResult() must come from
// comparing values and not addresses.
void tst_ScanResult::everyEmptyResultHasItsOwnRecord()
{
    const ScanResult a;
    const ScanResult b;
    QVERIFY(ScanResultPrivate::get(a) != ScanResultPrivate::get(b));
    QCOMPARE(shareCount(a), 1);
}

// Each unequal row changes as little as it can, so a comparison that overlooks one part fails on
// its own row: there lies one pixel to the right of here, and only the last character or byte
// differs in the content rows. hashFollowsEquality() uses the same table.
void tst_ScanResult::equality_data()
{
    QTest::addColumn<ScanResult>("left");
    QTest::addColumn<ScanResult>("right");
    QTest::addColumn<bool>("equal");

    const QRect here(10, 20, 30, 1);
    const QRect there(11, 20, 30, 1);
    QTest::newRow("two empty results") << ScanResult() << ScanResult() << true;
    QTest::newRow("same content, rectangle and format") << textResult("abc", here) << textResult("abc", here) << true;
    QTest::newRow("same content, other rectangle") << textResult("abc", here) << textResult("abc", there) << false;
    QTest::newRow("same content and rectangle, other format")
        << textResult("abc", here, ZXing::BarcodeFormat::Code128)
        << textResult("abc", here, ZXing::BarcodeFormat::Code93) << false;
    QTest::newRow("other content") << textResult("abc", here) << textResult("abd", here) << false;
    QTest::newRow("a result and an empty one") << textResult("abc", here) << ScanResult() << false;
    QTest::newRow("same bytes") << binaryResult("\x01\x02", here) << binaryResult("\x01\x02", here) << true;
    QTest::newRow("other bytes") << binaryResult("\x01\x02", here) << binaryResult("\x01\x03", here) << false;
}

void tst_ScanResult::equality()
{
    QFETCH(ScanResult, left);
    QFETCH(ScanResult, right);
    QFETCH(bool, equal);

    // Compared in both directions, so an operator that looks only at what its left side contains,
    // such as for a result against an empty one, is caught.
    QCOMPARE(left == right, equal);
    QCOMPARE(right == left, equal);
    QCOMPARE(left != right, !equal);
}

void tst_ScanResult::textVersusBinary_data()
{
    QTest::addColumn<ScanResult>("result");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("binaryData");

    QTest::newRow("text") << textResult("Hello") << true << QStringLiteral("Hello") << QByteArray();
#if ZXING_VERSION_MAJOR < 2
    // zxing-cpp 2 takes a result without bytes for no result at all.
    QTest::newRow("empty text is still text") << textResult("") << true << QStringLiteral("") << QByteArray();
#endif
    // The length is spelled out because the first byte is zero: a QByteArray made from the bare
    // literal would stop there and be empty. Three escaped bytes and the seven characters of "
    // binary" make 10.
    const QByteArray bytes("\x00\xff\x80 binary", 10);
    QTest::newRow("binary") << binaryResult(bytes) << false << QString() << bytes;
}

// Content is either text or bytes, and the accessor for the other kind returns a null value. The
// isNull() checks are needed beside the comparisons, since a null QString or QByteArray compares
// equal to an empty one.
void tst_ScanResult::textVersusBinary()
{
    QFETCH(ScanResult, result);
    QFETCH(bool, hasText);
    QFETCH(QString, text);
    QFETCH(QByteArray, binaryData);

    QVERIFY(result.hasContent());
    QCOMPARE(result.hasText(), hasText);
    QCOMPARE(result.hasBinaryData(), !hasText);
    QCOMPARE(result.text(), text);
    QCOMPARE(result.text().isNull(), !hasText);
    QCOMPARE(result.binaryData(), binaryData);
    QCOMPARE(result.binaryData().isNull(), hasText);
    // The variant's own type tells the two kinds apart, so binary content must not arrive as a
    // QString even where its bytes would decode as text.
    QCOMPARE(result.content().metaType(),
             hasText ? QMetaType::fromType<QString>() : QMetaType::fromType<QByteArray>());
}

// A copy points to the same record and raises its count; the end of the inner scope must bring it
// from 2 back to 1, or the record would never be freed.
void tst_ScanResult::copiesShareOneRecord()
{
    const ScanResult original = textResult("shared");
    {
        const ScanResult copy(original);
        QCOMPARE(ScanResultPrivate::get(copy), ScanResultPrivate::get(original));
        QCOMPARE(shareCount(original), 2);
    }
    QCOMPARE(shareCount(original), 1);

    // The survivor starts with an empty record of its own and gives it up on assignment. Once the
    // temporary is gone it is the sole owner, and the text must still be readable.
    ScanResult survivor;
    {
        const ScanResult temporary = textResult("outlives its source");
        survivor = temporary;
    }
    QCOMPARE(shareCount(survivor), 1);
    QCOMPARE(survivor.text(), QStringLiteral("outlives its source"));
}

void tst_ScanResult::assignmentMovesToTheOtherRecord()
{
    const ScanResult first = textResult("first");
    const ScanResult second = textResult("second");
    ScanResult target = first;
    QCOMPARE(shareCount(first), 2);

    // Assignment drops one reference and takes another: first falls from 2 to 1, as only the
    // variable first still holds it, and second rises from 1 to 2.
    target = second;
    QCOMPARE(shareCount(first), 1);
    QCOMPARE(shareCount(second), 2);
    QCOMPARE(target.text(), QStringLiteral("second"));

    target = second; // already sharing: nothing changes
    QCOMPARE(shareCount(second), 2);
    // Assigning a result to itself through a reference must leave the count at 2, held by second
    // and target. A lost reference would free the record too early, an extra one would leak it.
    ScanResult &alias = target;
    target = alias;
    QCOMPARE(shareCount(second), 2);
    QCOMPARE(target, second);
}

void tst_ScanResult::movesTakeTheRecordOver()
{
    ScanResult source = textResult("moved");
    // Kept as a bare address that holds no reference, so it does not raise the counts checked
    // below; it is only compared.
    const ScanResultPrivate *record = ScanResultPrivate::get(source);
    ScanResult moved(std::move(source));
    QCOMPARE(ScanResultPrivate::get(moved), record);
    // A count of 1 shows that the move passed the reference on instead of adding one.
    QCOMPARE(shareCount(moved), 1);

    // The target already owns a record here, so move assignment has to let go of that one as well
    // as take over the new one.
    ScanResult target = textResult("replaced");
    target = std::move(moved);
    QCOMPARE(ScanResultPrivate::get(target), record);
    QCOMPARE(shareCount(target), 1);
    QCOMPARE(target.text(), QStringLiteral("moved"));

    // A moved-from result may be given a new value.
    source = target;
    QCOMPARE(source.text(), QStringLiteral("moved"));
    QCOMPARE(shareCount(target), 2);
    // Standard containers such as std::vector move their elements when they grow only if the move
    // cannot throw, and otherwise copy what can be copied.
    static_assert(std::is_nothrow_move_constructible_v<ScanResult>);
    static_assert(std::is_nothrow_move_assignable_v<ScanResult>);
}

// Swapping exchanges which record each result points to. The first swap mixes a text and a binary
// result, so a record left behind shows as the wrong kind of content; the second puts both back,
// and the final count of 1 shows that no reference was gained on the way.
void tst_ScanResult::swapExchangesTheRecords()
{
    ScanResult first = textResult("first");
    ScanResult second = binaryResult("\x01\x02");
    const ScanResultPrivate *firstRecord = ScanResultPrivate::get(first);
    first.swap(second);
    QCOMPARE(ScanResultPrivate::get(second), firstRecord);
    QVERIFY(first.hasBinaryData());
    QCOMPARE(second.text(), QStringLiteral("first"));
    std::swap(first, second);
    QCOMPARE(first.text(), QStringLiteral("first"));
    QCOMPARE(shareCount(first), 1);
}

// Relocatable means that QList may shift elements as raw memory, without running constructors or
// destructors. This holds only while nothing points back at the address of a ScanResult, and the
// size check keeps the class down to a single pointer; a new member belongs in the record.
void tst_ScanResult::isRelocatableAndShared()
{
    static_assert(QTypeInfo<ScanResult>::isRelocatable);
    static_assert(sizeof(ScanResult) == sizeof(void *));
    QList<ScanResult> results;
    for (int i = 0; i < 100; ++i)
        results.append(textResult(QByteArray::number(i)));
    // Inserting at the front makes the list shift or reallocate its elements. Afterwards index 50
    // holds the result for 49, and its count of 1 shows that shifting neither copied nor lost a
    // reference.
    results.insert(0, textResult("first"));
    QCOMPARE(results.constFirst().text(), QStringLiteral("first"));
    QCOMPARE(results.constLast().text(), QStringLiteral("99"));
    QCOMPARE(shareCount(results.at(50)), 1);
}

void tst_ScanResult::hashFollowsEquality_data()
{
    equality_data();
}

// Equal results must hash alike under any seed, here the default one and 7, or QSet and QHash
// would miss them. The unequal rows demand more than that: a hash that left out the rectangle or
// the format would fail on the row where only that part differs.
void tst_ScanResult::hashFollowsEquality()
{
    QFETCH(ScanResult, left);
    QFETCH(ScanResult, right);
    QFETCH(bool, equal);

    if (equal) {
        QCOMPARE(qHash(left), qHash(right));
        QCOMPARE(qHash(left, 7), qHash(right, 7));
    } else {
        // Unequal results may share a value, but these are chosen to differ.
        QVERIFY(qHash(left) != qHash(right));
    }
}

void tst_ScanResult::equalResultsAreOneSetMember()
{
    const QRect here(10, 20, 30, 1);
    // Six values make four members: the repeated "abc" and the second empty result fall away,
    // while "abd", the binary "abc" and one empty result stay beside the first.
    const QSet<ScanResult> results{textResult("abc", here), textResult("abc", here), textResult("abd", here),
                                   binaryResult("abc", here), ScanResult(), ScanResult()};
    QCOMPARE(results.size(), 4);
    QVERIFY(results.contains(textResult("abd", here)));
    // One pixel of difference in the rectangle is enough to make another key, so the same symbol
    // seen at a new place is not found in the set.
    QVERIFY(!results.contains(textResult("abd", QRect(11, 20, 30, 1))));
}

// The written form is the format's readable name, the content and the rectangle, or bare
// parentheses for an empty result. Bytes that cannot be printed appear as escapes, hence the
// doubled backslashes in the expected text.
void tst_ScanResult::debugStreaming_data()
{
    QTest::addColumn<ScanResult>("result");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing found") << ScanResult() << QStringLiteral("Zebrant::ScanResult()");
    QTest::newRow("text") << textResult("abc", QRect(10, 20, 30, 1), ZXing::BarcodeFormat::Code39)
                          << QStringLiteral("Zebrant::ScanResult(Code 39, \"abc\", QRect(10,20 30x1))");
    QTest::newRow("bytes") << binaryResult("\x01\x02", QRect(1, 2, 3, 4))
                           << QStringLiteral("Zebrant::ScanResult(QR Code, \"\\x01\\x02\", QRect(1,2 3x4))");
}

void tst_ScanResult::debugStreaming()
{
    QFETCH(ScanResult, result);
    QFETCH(QString, expected);

    QString written;
    QDebug(&written) << result;
    // QDebug puts a space after each item by default; trimming removes it, so only the result's
    // own output is compared.
    QCOMPARE(written.trimmed(), expected);
    // The stream's own settings are left as they were.
    written.clear();
    QDebug(&written).nospace() << 1 << result << 2;
    QVERIFY(written.startsWith(u'1'));
}

// Every round adds two references to the shared record, through copy and through the assignment to
// other, and drops both at its end. With 8 threads of 20000 rounds that makes 320000 increments
// and as many decrements; if the counting were not atomic, some would get lost and the final count
// would not be 1, or the record would be freed while in use.
void tst_ScanResult::copiesOnManyThreadsKeepTheCount()
{
    const ScanResult shared = textResult("many threads");
    // Plain threads: their start and join order the accesses in a way
    // ThreadSanitizer sees, unlike the hand-over inside QThreadPool.
    std::vector<std::thread> pool;
    for (int thread = 0; thread < 8; ++thread) {
        pool.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                ScanResult copy = shared;
                ScanResult other;
                other = copy;
            }
        });
    }
    // All threads must be joined before the count is read and before shared goes out of scope,
    // since they hold a reference to that variable.
    for (std::thread &thread : pool)
        thread.join();
    QCOMPARE(shareCount(shared), 1);
    QCOMPARE(shared.text(), QStringLiteral("many threads"));
}

// A default-constructed reader result stands for a failed read. It must become a result equal to
// ScanResult(), without a stray rectangle made from its unset corners.
void tst_ScanResult::invalidReaderResultIsEmpty()
{
    const ScanResult result = ScanResultPrivate::fromZXingResult(ReaderResult(), QTransform());
    QCOMPARE(result, ScanResult());
    QVERIFY(!result.hasContent());
    QCOMPARE(result.boundingRect(), QRect());
}

void tst_ScanResult::textIsDecodedAsUtf8InFull_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QByteArray("ABC-123") << QStringLiteral("ABC-123");
    // The literal is split before the e because a hexadecimal escape takes in every hex digit that
    // follows, and \x9fe would be one number too large for a char. The emoji is four bytes in
    // UTF-8 and two UTF-16 units in the QString.
    QTest::newRow("umlauts and an emoji") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x99\x82")
                                          << QStringLiteral("Grüße 🙂");
    QTest::newRow("line breaks stay")
        << QByteArray("first line\r\nsecond\nthird") << QStringLiteral("first line\r\nsecond\nthird");
}

void tst_ScanResult::textIsDecodedAsUtf8InFull()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, text);

    const ScanResult result = textResult(utf8);
    QVERIFY(result.hasText());
    QCOMPARE(result.text(), text);
}

// The rectangle spans the smallest to the largest coordinate with both ends included, so x from 10
// to 50 is 41 pixels wide. The quarter turn and the diamond catch code that takes the first and
// third corner as the top left and bottom right, and a linear symbol read from one line still gets
// a height of 1.
void tst_ScanResult::boundingRectFromFourCorners_data()
{
    QTest::addColumn<Corners>("corners");
    QTest::addColumn<QRect>("rect");

    QTest::newRow("upright square")
        << Corners{QPoint(10, 20), QPoint(50, 20), QPoint(50, 60), QPoint(10, 60)} << QRect(10, 20, 41, 41);
    QTest::newRow("four coincident corners give one pixel")
        << Corners{QPoint(7, 9), QPoint(7, 9), QPoint(7, 9), QPoint(7, 9)} << QRect(7, 9, 1, 1);
    QTest::newRow("turned a quarter: corners in another order")
        << Corners{QPoint(50, 20), QPoint(50, 60), QPoint(10, 60), QPoint(10, 20)} << QRect(10, 20, 41, 41);
    QTest::newRow("rotated diamond takes its extremes")
        << Corners{QPoint(30, 0), QPoint(60, 30), QPoint(30, 60), QPoint(0, 30)} << QRect(0, 0, 61, 61);
    QTest::newRow("one scan line of a linear symbol")
        << Corners{QPoint(5, 40), QPoint(95, 40), QPoint(95, 40), QPoint(5, 40)} << QRect(5, 40, 91, 1);
}

void tst_ScanResult::boundingRectFromFourCorners()
{
    QFETCH(Corners, corners);
    QFETCH(QRect, rect);

    ReaderResult reader = textReaderResult("corners");
    reader.setPosition(positionOf(corners));
    QCOMPARE(ScanResultPrivate::fromZXingResult(reader, QTransform()).boundingRect(), rect);
}

void tst_ScanResult::positionKeepsTheCornersInOrder_data()
{
    QTest::addColumn<Corners>("corners");

    QTest::newRow("upright") << Corners{QPoint(10, 20), QPoint(50, 20), QPoint(50, 60), QPoint(10, 60)};
    QTest::newRow("turned a quarter") << Corners{QPoint(50, 20), QPoint(50, 60), QPoint(10, 60), QPoint(10, 20)};
    QTest::newRow("diamond") << Corners{QPoint(30, 0), QPoint(60, 30), QPoint(30, 60), QPoint(0, 30)};
}

// While boundingRect() loses the orientation, position() keeps it: the first point is the symbol's
// own first corner, not the one nearest the picture's top left. Sorting the points would pass the
// upright row and fail the others.
void tst_ScanResult::positionKeepsTheCornersInOrder()
{
    QFETCH(Corners, corners);

    ReaderResult reader = textReaderResult("corners");
    reader.setPosition(positionOf(corners));
    const QPolygon position = ScanResultPrivate::fromZXingResult(reader, QTransform()).position();
    QCOMPARE(position, (QPolygon{QList<QPoint>(corners.begin(), corners.end())}));
    QVERIFY(ScanResult().position().isEmpty());
}

// Heights are counted in whole rows: a symbol on rows 10 to 29 of a 100-row frame belongs on rows
// 70 to 89. In the last row, row 479 of 480 becomes row 0.
void tst_ScanResult::bottomToTopFlip_data()
{
    QTest::addColumn<int>("frameHeight");
    QTest::addColumn<QRect>("read");
    QTest::addColumn<QRect>("flipped");

    QTest::newRow("near the top comes back near the bottom") << 100 << QRect(5, 10, 30, 20) << QRect(5, 70, 30, 20);
    QTest::newRow("whole height stays in place") << 100 << QRect(0, 0, 8, 100) << QRect(0, 0, 8, 100);
    QTest::newRow("one pixel on the last row") << 480 << QRect(3, 479, 1, 1) << QRect(3, 0, 1, 1);
}

void tst_ScanResult::bottomToTopFlip()
{
    QFETCH(int, frameHeight);
    QFETCH(QRect, read);
    QFETCH(QRect, flipped);

    // QTransform applies the call written last to a point first, so y is shifted by the height and
    // then negated: y becomes frameHeight - y. This maps edges between rows. Applied to bare pixel
    // numbers it would turn rows 10 to 29 of 100 into 71 to 90, one too far, so the conversion has
    // to account for the pixel's extent to arrive at 70 to 89.
    const QTransform flip = QTransform().scale(1, -1).translate(0, -frameHeight);
    const ScanResult result = ScanResultPrivate::fromZXingResult(textReaderResult("flip", read), flip);
    QCOMPARE(result.boundingRect(), flipped);
    QCOMPARE(result.boundingRect().top(), frameHeight - read.top() - read.height());
    // The corners have to go through the same flip as the rectangle, or an outline drawn from them
    // would lie elsewhere in the picture.
    QCOMPARE(result.position().boundingRect(), flipped);
}

void tst_ScanResult::symbologyIdentifierAndMirroring_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("mirrored");

    const QImage qr = ZebrantTest::binaryQrCodePicture("mirror").image;
    QTest::newRow("QR Code") << qr << "]Q1" << false;
    // Flipped left to right, the picture shows the symbol as if through glass. The content and the
    // identifier must still come out, and only the mirrored flag differs.
    QTest::newRow("QR Code seen from behind") << qr.mirrored(true, false) << "]Q1" << true;
}

void tst_ScanResult::symbologyIdentifierAndMirroring()
{
    QFETCH(QImage, picture);
    QFETCH(QString, identifier);
    QFETCH(bool, mirrored);

    const QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    const ReaderResult read = ZXing::ReadBarcode(ZXing::ImageView(image.constBits(), image.width(), image.height(),
                                                                   ZXing::ImageFormat::Lum, int(image.bytesPerLine())));
    const ScanResult result = ScanResultPrivate::fromZXingResult(read, QTransform());
    QVERIFY(result.hasContent());
    QCOMPARE(result.symbologyIdentifier(), identifier);
    QCOMPARE(result.isMirrored(), mirrored);
    QCOMPARE(ScanResult().symbologyIdentifier(), QString());
    QVERIFY(!ScanResult().isMirrored());
}

// An unmapped format falls back to NoFormat without discarding the text or the rectangle. NoFormat
// alone therefore does not mean that nothing was found; hasContent() answers that.
void tst_ScanResult::unknownReaderFormatKeepsContent()
{
    // A format of a later reader release that the table does not know.
    const ScanResult result = textResult("later", QRect(1, 1, 5, 5), ZXing::BarcodeFormat(1 << 24));
    QCOMPARE(result.format(), Format::NoFormat);
    QCOMPARE(result.text(), QStringLiteral("later"));
    QCOMPARE(result.boundingRect(), QRect(1, 1, 5, 5));
}

// Pins the index, name and type of each property. The points are declared as QList<QPoint>
// although the getters are used as polygons in C++.
void tst_ScanResult::gadgetProperties_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("typeName");

    QTest::newRow("hasContent") << 0 << QByteArray("hasContent") << QByteArray("bool");
    QTest::newRow("content") << 1 << QByteArray("content") << QByteArray("QVariant");
    QTest::newRow("hasText") << 2 << QByteArray("hasText") << QByteArray("bool");
    QTest::newRow("text") << 3 << QByteArray("text") << QByteArray("QString");
    QTest::newRow("hasBinaryData") << 4 << QByteArray("hasBinaryData") << QByteArray("bool");
    QTest::newRow("binaryData") << 5 << QByteArray("binaryData") << QByteArray("QByteArray");
    QTest::newRow("format") << 6 << QByteArray("format") << QByteArray("Zebrant::Format::BarcodeFormat");
    QTest::newRow("boundingRect") << 7 << QByteArray("boundingRect") << QByteArray("QRect");
    QTest::newRow("position") << 8 << QByteArray("position") << QByteArray("QList<QPoint>");
    QTest::newRow("symbologyIdentifier") << 9 << QByteArray("symbologyIdentifier") << QByteArray("QString");
    QTest::newRow("isMirrored") << 10 << QByteArray("isMirrored") << QByteArray("bool");
    QTest::newRow("formatName") << 11 << QByteArray("formatName") << QByteArray("QString");
    QTest::newRow("outline") << 12 << QByteArray("outline") << QByteArray("QList<QPoint>");
    QTest::newRow("humanReadableText") << 13 << QByteArray("humanReadableText") << QByteArray("QString");
    QTest::newRow("trackingId") << 14 << QByteArray("trackingId") << QByteArray("int");
    QTest::newRow("frameTime") << 15 << QByteArray("frameTime") << QByteArray("qlonglong");
}

void tst_ScanResult::gadgetProperties()
{
    QFETCH(int, index);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, typeName);

    const QMetaObject &metaObject = ScanResult::staticMetaObject;
    QCOMPARE(metaObject.className(), "Zebrant::ScanResult");
    // Matches the rows 0 to 15 of the table, so a property added without a row fails here.
    QCOMPARE(metaObject.propertyCount(), 16);
    QCOMPARE(metaObject.indexOfProperty(name.constData()), index);
    const QMetaProperty property = metaObject.property(index);
    QCOMPARE(QByteArray(property.typeName()), typeName);
    QVERIFY(property.isReadable());
    // A result is a finished value: properties have no setter and no change signal, and they are
    // not marked constant either.
    QVERIFY(!property.isWritable());
    QVERIFY(!property.hasNotifySignal());
    QVERIFY(!property.isConstant());
}

void tst_ScanResult::gadgetPropertiesReadTheAccessors()
{
    const ScanResult result = textResult("gadget", QRect(2, 3, 4, 1), ZXing::BarcodeFormat::Code39);
    // ScanResult is a gadget and not a QObject, so the property is read through a plain pointer to
    // the value and looked up in the static meta-object.
    const auto read = [&result](const char *name) {
        const QMetaObject &metaObject = ScanResult::staticMetaObject;
        return metaObject.property(metaObject.indexOfProperty(name)).readOnGadget(&result);
    };
    QCOMPARE(read("hasContent").toBool(), true);
    QCOMPARE(read("content").toString(), QStringLiteral("gadget"));
    QCOMPARE(read("hasText").toBool(), true);
    QCOMPARE(read("text").toString(), QStringLiteral("gadget"));
    QCOMPARE(read("hasBinaryData").toBool(), false);
    QVERIFY(read("binaryData").toByteArray().isNull());
    QCOMPARE(read("format").value<Format::BarcodeFormat>(), Format::Code39);
    QCOMPARE(read("boundingRect").toRect(), QRect(2, 3, 4, 1));
    QCOMPARE(read("formatName").toString(), QStringLiteral("Code 39"));
    QCOMPARE(read("position").value<QPolygon>(), result.position());
    QCOMPARE(read("position").value<QPolygon>().size(), 4);
    QCOMPARE(read("outline").value<QPolygon>(), result.outline());
}

// The expected polygons come from a result built here with the same arguments as the one in the
// test, so they match by value and not through a shared record.
void tst_ScanResult::pointPropertiesReadAsPolygonsAndLists_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QPolygon>("expected");

    const ScanResult result = textResult("points", QRect(2, 3, 4, 1), ZXing::BarcodeFormat::Code39);
    QTest::newRow("position") << QByteArray("position") << result.position();
    QTest::newRow("outline") << QByteArray("outline") << result.outline();
}

// QML takes the corners as a list of points; C++ asks for the polygon the
// getter gives, or for the list the property declares: both read the same
// corners.
void tst_ScanResult::pointPropertiesReadAsPolygonsAndLists()
{
    QFETCH(QByteArray, name);
    QFETCH(QPolygon, expected);

    const ScanResult result = textResult("points", QRect(2, 3, 4, 1), ZXing::BarcodeFormat::Code39);
    const QMetaObject &metaObject = ScanResult::staticMetaObject;
    const QVariant value = metaObject.property(metaObject.indexOfProperty(name.constData())).readOnGadget(&result);
    QCOMPARE(value.metaType(), QMetaType::fromType<QList<QPoint>>());
    QCOMPARE(expected.size(), 4);
    // The variant holds the list type, so getting a QPolygon out of it depends on a conversion
    // between the two types. Without one, value<QPolygon>() would quietly return an empty polygon,
    // which is why expected is first checked to have four points.
    QVERIFY(value.canConvert<QPolygon>());
    QCOMPARE(value.value<QPolygon>(), expected);
    QCOMPARE(value.value<QList<QPoint>>(), static_cast<const QList<QPoint> &>(expected));
    // Through a variant of the result, as a queued signal or QML hands it on.
    const QVariant carried = QVariant::fromValue(result);
    // Points at the ScanResult stored inside carried, so it is valid only as long as that variant
    // lives unchanged.
    const auto *gadget = static_cast<const ScanResult *>(carried.constData());
    QCOMPARE(metaObject.property(metaObject.indexOfProperty(name.constData())).readOnGadget(gadget).value<QPolygon>(),
             expected);
}

// The type name must carry its namespace, since lookups by name, as for queued connections, go by
// this exact string.
void tst_ScanResult::travelsInVariant()
{
    const ScanResult result = textResult("variant");
    const QVariant variant = QVariant::fromValue(result);
    QCOMPARE(variant.metaType().name(), "Zebrant::ScanResult");
    QCOMPARE(variant.value<ScanResult>(), result);
}

// Runs without creating an application object: images, variants and meta-objects need neither an
// event loop nor a display.
QTEST_APPLESS_MAIN(tst_ScanResult)
#include "tst_scanresult.moc"
