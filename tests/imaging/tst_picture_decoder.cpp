// The one picture decoder: EXIF turns, reduction at decode time, refusals.

#include "platform/imaging/picture_decoder.h"
#include "tests/common/images.h"

#include <QtEndian>
#include <QtTest>

using namespace imaging;

class PictureDecoderTest : public QObject {
    Q_OBJECT
private slots:
    // In these rows each expected size keeps the stored aspect ratio: photos fit within 800 on a
    // side, frames within 1280 x 720 and the box within 150 x 200, while a picture already inside
    // its bounds is left as it is.
    void reducesToItsUse_data() {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QString>("use"); // photo, frame, or a box of 150 x 200 pixels
        QTest::addColumn<QSize>("expected");
        QTest::newRow("phone photo") << QSize(8000, 6000) << "photo" << QSize(800, 600);
        QTest::newRow("portrait photo") << QSize(600, 1200) << "photo" << QSize(400, 800);
        QTest::newRow("small photo kept") << QSize(640, 480) << "photo" << QSize(640, 480);
        QTest::newRow("4K frame") << QSize(3840, 2160) << "frame" << QSize(1280, 720);
        QTest::newRow("720p frame kept") << QSize(1280, 720) << "frame" << QSize(1280, 720);
        QTest::newRow("portrait into a box") << QSize(600, 800) << "box" << QSize(150, 200);
        // 800 x 200 scaled by 150/800 = 0.1875 gives 150 x 37.5, rounded to 38.
        QTest::newRow("landscape into a box") << QSize(800, 200) << "box" << QSize(150, 38);
        QTest::newRow("small picture in a box kept") << QSize(100, 120) << "box" << QSize(100, 120);
    }
    void reducesToItsUse() {
        QFETCH(QSize, stored);
        QFETCH(QString, use);
        QFETCH(QSize, expected);
        // The box limits are built directly from three values; photo and frame use the named
        // presets.
        const DecodeLimits limits = use == "box"     ? DecodeLimits{150, 0, 200}
                                    : use == "photo" ? PhotoLimits()
                                                     : FrameLimits();
        const DecodedPicture picture = DecodePictureBytes(encodedImage("jpeg", stored, Qt::white), limits);
        QVERIFY2(picture.ok(), qPrintable(picture.errorText));
        QCOMPARE(picture.image.size(), expected);
        QCOMPARE(picture.storedSize, stored);
        // With no turn involved, a picture left at its stored size counts as unchanged, and any
        // reduction makes it changed.
        QCOMPARE(picture.reduced, stored != expected);
        QCOMPARE(picture.unchanged(), stored == expected);
        QCOMPARE(picture.format, QByteArray("jpeg"));
    }

    void turnsUprightByExif() {
        // EXIF orientation 6 calls for a quarter turn, so 1600 x 1200 stands upright as 1200 x
        // 1600 and is then halved to fit the photo bounds, giving 600 x 800.
        const DecodedPicture picture = DecodePictureBytes(jpegWithOrientation(QSize(1600, 1200), 6), PhotoLimits());
        QVERIFY2(picture.ok(), qPrintable(picture.errorText));
        QVERIFY(picture.turned);
        QVERIFY(!picture.unchanged());
        QCOMPARE(picture.image.size(), QSize(600, 800));
    }

    void refuses_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("text file") << QByteArray("Ad;Soyad\n1;Ali\n") << int(DecodeStatus::NotAPicture)
                                   << QStringLiteral("Dosya bir resim değil.");
        QTest::newRow("over 100 megapixels")
            << bmpHeaderClaiming(12000, 9000) << int(DecodeStatus::TooLarge)
            << QStringLiteral("Resim çok büyük (12000 x 9000 piksel); en çok 100 megapiksellik resimler okunur.");
        // The first 200 bytes of a real JPEG give a valid start that ends too soon.
        QTest::newRow("cut JPEG") << encodedImage("jpeg", QSize(400, 300), Qt::red).left(200)
                                  << int(DecodeStatus::Corrupt)
                                  << QStringLiteral("Resim okunamadı: resim verisi bozuk.");
    }
    void refuses() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, text);
        const DecodedPicture picture = DecodePictureBytes(bytes, PhotoLimits());
        QCOMPARE(int(picture.status), status);
        QCOMPARE(picture.errorText, text);
        // Every refusal leaves the image null.
        QVERIFY(picture.image.isNull());
    }

    // Each page of a multi-page TIFF is a picture of its own.
    void readsEachPageOfAMultiPageTiff() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pages.tif"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(multiPageTiff({filledImage({30, 20}, Qt::red), filledImage({20, 30}, Qt::blue)}));
        file.close();
        // PictureFilePages counts two pages, while DecodePictureFile numbers them from 0, so index
        // 2 is past the end.
        QCOMPARE(PictureFilePages(path), 2);
        const DecodedPicture first = DecodePictureFile(path, FrameLimits(), 0);
        const DecodedPicture second = DecodePictureFile(path, FrameLimits(), 1);
        QVERIFY(first.ok() && second.ok());
        QCOMPARE(first.image.size(), QSize(30, 20));
        QCOMPARE(QColor(first.image.pixel(5, 5)), QColor(Qt::red));
        QCOMPARE(second.image.size(), QSize(20, 30));
        QCOMPARE(QColor(second.image.pixel(5, 5)), QColor(Qt::blue));
        QCOMPARE(DecodePictureFile(path, FrameLimits(), 2).status, DecodeStatus::NotFound);
        // A missing file counts as zero pages rather than as an error.
        QCOMPARE(PictureFilePages(QStringLiteral("/nonexistent/sheet.jpg")), 0);
    }

    void missingFile() {
        const DecodedPicture picture = DecodePictureFile(QStringLiteral("/nonexistent/sheet.jpg"), FrameLimits());
        QCOMPARE(picture.status, DecodeStatus::NotFound);
    }
};

QTEST_GUILESS_MAIN(PictureDecoderTest)
#include "tst_picture_decoder.moc"
