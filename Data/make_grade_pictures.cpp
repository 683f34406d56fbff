// Draws the four grade pictures installed into the settings row (kotu, orta,
// iyi, pekiyi): a coloured face whose mouth grows from a frown to a wide smile.
// Run once when the pictures change:
//   g++ -std=c++20 -fPIC make_grade_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/mgp
//   QT_QPA_PLATFORM=offscreen /tmp/mgp <this folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

struct Grade {
    const char* name;
    QColor colour;
    int mouth; // -1 frown, 0 straight, 1 smile, 2 wide smile
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const Grade grades[] = {{"kotu", QColor(210, 50, 45), -1},
                            {"orta", QColor(240, 160, 30), 0},
                            {"iyi", QColor(120, 190, 60), 1},
                            {"pekiyi", QColor(30, 150, 70), 2}};
    for (const Grade& g : grades) {
        QImage image(96, 96, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(g.colour.darker(140), 4));
        p.setBrush(g.colour);
        p.drawEllipse(QRectF(6, 6, 84, 84));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(34, 38), 7, 9);
        p.drawEllipse(QPointF(62, 38), 7, 9);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
        QPainterPath mouth;
        mouth.moveTo(28, 64 - 2 * g.mouth);
        mouth.quadTo(48, 64 + 10 * g.mouth, 68, 64 - 2 * g.mouth);
        p.drawPath(mouth);
        p.end();
        if (!image.save(folder + '/' + g.name + ".jpg", "JPG", 90))
            return 1;
    }
    return 0;
}
