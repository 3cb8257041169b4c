// Drawing of every window picture: shared pieces (turf, pitch lines, title plate, buttons) composed
// per window.
#include "pictures.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace lwdata {

namespace {

const QColor turfdark(0x1f, 0x6b, 0x33);
const QColor turflight(0x2a, 0x80, 0x40);
const QColor chalk(0xf5, 0xf5, 0xf0);
const QColor ink(0x10, 0x24, 0x16); // darkest colour inside an outline: never the key colour
const QColor gold(0xf2, 0xc1, 0x4e);
const QString sitename = "TURFHALL";

QFont font(int pixels, bool bold = true) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Mown stripes and faint pitch markings inside `area`.
void drawTurf(QPainter& p, const QRectF& area, bool markings) {
    const int stripes = 10;
    for (int i = 0; i < stripes; ++i)
        p.fillRect(
            QRectF(area.left() + area.width() * i / stripes, area.top(), area.width() / stripes + 1, area.height()),
            i % 2 ? turflight : turfdark);
    if (!markings) return;
    p.save();
    QColor line = chalk;
    line.setAlpha(70);
    p.setPen(QPen(line, 2));
    p.setBrush(Qt::NoBrush);
    const QRectF pitch = area.adjusted(14, 14, -14, -14);
    p.drawRect(pitch);
    p.drawLine(QPointF(pitch.center().x(), pitch.top()), QPointF(pitch.center().x(), pitch.bottom()));
    const qreal r = pitch.height() * 0.16;
    p.drawEllipse(pitch.center(), r, r);
    const qreal bh = pitch.height() * 0.5, bw = pitch.width() * 0.13;
    p.drawRect(QRectF(pitch.left(), pitch.center().y() - bh / 2, bw, bh));
    p.drawRect(QRectF(pitch.right() - bw, pitch.center().y() - bh / 2, bw, bh));
    p.restore();
}

// A black picture with a rounded, chalk-edged outline filled with turf.
QImage windowBase(int w, int h, QPainterPath& outline) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0));
    outline = QPainterPath();
    outline.addRoundedRect(QRectF(2, 2, w - 4, h - 4), 26, 26);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(outline);
    drawTurf(p, QRectF(0, 0, w, h), true);
    return image;
}

void drawTitlePlate(QPainter& p, const QRectF& plate, const QString& title, const QString& subtitle) {
    QLinearGradient g(plate.topLeft(), plate.bottomLeft());
    g.setColorAt(0, QColor(0x14, 0x3d, 0x22));
    g.setColorAt(1, QColor(0x0f, 0x2e, 0x1a));
    p.setPen(QPen(chalk, 2));
    p.setBrush(g);
    p.drawRoundedRect(plate, 10, 10);
    p.setPen(chalk);
    p.setFont(font(int(plate.height() * 0.42)));
    QRectF text = plate.adjusted(16, 0, -16, subtitle.isEmpty() ? 0 : -plate.height() * 0.32);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!subtitle.isEmpty()) {
        p.setPen(gold);
        p.setFont(font(int(plate.height() * 0.22), false));
        p.drawText(plate.adjusted(18, plate.height() * 0.58, -16, -4), Qt::AlignLeft | Qt::AlignTop, subtitle);
    }
}

// A rounded chalk frame marking where a group of controls sits, with its heading.
void drawPanel(QPainter& p, const QRectF& r, const QString& heading) {
    QColor fill = ink;
    fill.setAlpha(150);
    p.setPen(QPen(chalk, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(r, 8, 8);
    if (heading.isEmpty()) return;
    p.setFont(font(11));
    p.setPen(gold);
    p.drawText(r.adjusted(10, 4, -10, 0), Qt::AlignLeft | Qt::AlignTop, heading);
}

void finishOutline(QPainter& p, const QPainterPath& outline) {
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(chalk, 3));
    p.drawPath(outline);
}

struct Panel {
    QRectF area;
    QString heading;
};

// A window background: turf inside a chalk outline, its title plate and its control panels;
// `extra` adds what one window has of its own.
QImage windowpicture(int w, int h, const QRectF& plate, const QString& title, const QString& subtitle,
                     const std::vector<Panel>& panels, const std::function<void(QPainter&)>& extra = {}) {
    QPainterPath outline;
    QImage image = windowBase(w, h, outline);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(outline);
    drawTitlePlate(p, plate, title, subtitle);
    for (const auto& panel : panels) drawPanel(p, panel.area, panel.heading);
    if (extra) extra(p);
    finishOutline(p, outline);
    return image;
}

QImage mainWindow() {
    // The window's own size (7440 x 5850 twips), so its rim and rounded corners are all shown.
    return windowpicture(496, 390, QRectF(16, 14, 464, 54), "LOOMWRIGHT 2004", "Kit workshop for FIFA 2004",
                         {{QRectF(16, 82, 250, 150), "TEAM AND KIT"},
                          {QRectF(278, 82, 202, 228), "BITMAP TO BE IMPORTED"},
                          {QRectF(16, 244, 250, 66), "PREVIEW IN THE GAME"},
                          {QRectF(16, 322, 464, 58), ""}});
}

QImage minikitWindow() {
    // The window's own size (6000 x 4545 twips), so no strip of bare window shows below the rim.
    constexpr int w = 400, h = 303;
    // The sharing site's name upright along both sides.
    const auto sides = [](QPainter& p) {
        p.setFont(font(14));
        p.setPen(chalk);
        for (int side = 0; side < 2; ++side) {
            p.save();
            p.translate(side == 0 ? 24 : w - 24, h / 2);
            p.rotate(side == 0 ? -90 : 90);
            p.drawText(QRectF(-120, -10, 240, 20), Qt::AlignCenter, sitename);
            p.restore();
        }
    };
    // The panels frame the window's controls: team, kit and buttons on the left, the minikit's
    // picture (232, 40, 93 x 226) on the right; the close button sits right of the title.
    return windowpicture(w, h, QRectF(52, 8, 264, 28), "MINI KITS IMPORTER", "",
                         {{QRectF(50, 42, 142, 200), "TEAM AND KIT"}, {QRectF(224, 36, 109, 236), ""}}, sides);
}

QImage sharingWindow() {
    return windowpicture(500, 400, QRectF(16, 14, 468, 54), "SEND YOUR KITS", "Share your kits on " + sitename,
                         {{QRectF(16, 82, 468, 300), ""}});
}

QImage banner(const QString& headline, const QString& line) {
    QImage image(480, 100, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawTurf(p, QRectF(0, 0, 480, 100), false);
    p.setPen(QPen(chalk, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 477, 97));
    p.drawEllipse(QPointF(420, 50), 34, 34);
    p.drawLine(QPointF(420, 0), QPointF(420, 100));
    p.setFont(font(30));
    p.setPen(chalk);
    p.drawText(QRectF(18, 10, 380, 44), Qt::AlignLeft | Qt::AlignVCenter, sitename);
    p.setFont(font(16, false));
    p.setPen(gold);
    p.drawText(QRectF(18, 50, 380, 24), Qt::AlignLeft | Qt::AlignVCenter, headline);
    p.setFont(font(12, false));
    p.setPen(chalk);
    p.drawText(QRectF(18, 72, 380, 20), Qt::AlignLeft | Qt::AlignVCenter, line);
    return image;
}

QRectF plateRect(int w, int h) {
    return QRectF(1, 1, w - 2, h - 2);
}

// The largest lettering, up to 13 pixels and half the button's height, in which `label`, centred,
// keeps two pixels clear of the rim (two pixels wide on the plate's outline).
int letteringPixels(int w, int h, const QString& label) {
    const qreal clear = 1 + 2;
    const qreal radius = h / 3.0;
    QPainterPath inside;
    inside.addRoundedRect(plateRect(w, h).adjusted(clear, clear, -clear, -clear), std::max(radius - clear, 0.0),
                          std::max(radius - clear, 0.0));
    int pixels = std::min(13, h / 2);
    for (; pixels > 6; --pixels) {
        // Where drawText puts the ink of a line centred in the button.
        const QFontMetricsF metrics(font(pixels));
        const QRectF ink = metrics.tightBoundingRect(label).translated((w - metrics.horizontalAdvance(label)) / 2,
                                                                       (h - metrics.height()) / 2 + metrics.ascent());
        // A pixel more around the ink for its smoothed edges.
        if (inside.contains(ink.adjusted(-1, -1, 1, 1))) break;
    }
    return pixels;
}

QImage drawButton(int w, int h, const QString& label, bool accent, int pixels) {
    // Transparent around the rounded plate, so the button sits on any stripe of the turf.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, accent ? QColor(0xf7, 0xd0, 0x6a) : QColor(0x3b, 0x9a, 0x55));
    g.setColorAt(1, accent ? QColor(0xd9, 0xa4, 0x2b) : QColor(0x1d, 0x5c, 0x30));
    p.setPen(QPen(chalk, 2));
    p.setBrush(g);
    p.drawPath(buttonPlate(w, h));
    p.setPen(accent ? ink : chalk);
    p.setFont(font(pixels));
    p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, label);
    return image;
}

QImage busyNotice() {
    QImage image(300, 80, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(2, 2, 296, 76), 16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(outline);
    drawTurf(p, QRectF(0, 0, 300, 80), false);
    p.setPen(QPen(chalk, 2));
    p.drawEllipse(QPointF(40, 40), 22, 22);
    p.drawLine(QPointF(40, 18), QPointF(40, 62));
    p.setFont(font(12));
    p.setPen(gold);
    p.drawText(QRectF(74, 8, 210, 22), Qt::AlignLeft | Qt::AlignVCenter, "PLEASE WAIT");
    finishOutline(p, outline);
    return image;
}

} // namespace

QPainterPath buttonPlate(int w, int h) {
    QPainterPath plate;
    plate.addRoundedRect(plateRect(w, h), h / 3.0, h / 3.0);
    return plate;
}

QImage buttonPicture(const ButtonLook& look) {
    // Buttons of one size (a row of them, mostly) letter alike: the size every label of theirs fits.
    int pixels = letteringPixels(look.w, look.h, QString::fromLatin1(look.label));
    for (const ButtonLook& other : buttonLooks())
        if (other.w == look.w && other.h == look.h)
            pixels = std::min(pixels, letteringPixels(other.w, other.h, QString::fromLatin1(other.label)));
    return drawButton(look.w, look.h, QString::fromLatin1(look.label), look.accent, pixels);
}

QImage buttonPlatePicture(const ButtonLook& look) {
    return drawButton(look.w, look.h, QString(), look.accent, 13);
}

std::vector<Picture> pictures() {
    std::vector<Picture> out = {
        {"main_window.png", mainWindow()},
        {"minikit_window.png", minikitWindow()},
        {"sharing_window.png", sharingWindow()},
        {"busy_notice.png", busyNotice()},
        {"banner1.png", banner("Kits for every league", "Click to visit the kit gallery")},
        {"banner2.png", banner("More games, more kits", "Kits for other football games")},
        {"banner3.png", banner("The home of custom kits", "Click to open the main site")},
        {"banner4.png", banner("Talk kits in the forums", "Tips, requests and reviews")},
        {"banner5.png", banner("FIFA 2004 kits", "Download and share kits for this game")},
    };
    for (const ButtonLook& b : buttonLooks()) out.push_back({QString("button_%1.png").arg(b.name), buttonPicture(b)});
    return out;
}

const std::vector<ButtonLook>& buttonLooks() {
    static const std::vector<ButtonLook> buttons = {
        {"make_kit", "MAKE A KIT", 150, 34, true},
        {"export_kit", "EXPORT KIT", 110, 28, false},
        {"pick_bitmap", "LOAD BITMAP", 110, 28, false},
        {"view_front", "FRONT", 56, 26, false},
        {"view_back", "BACK", 56, 26, false},
        {"view_side", "SIDE", 56, 26, false},
        {"view_close", "CLOSE", 56, 26, false},
        {"minikits", "MINI KITS", 110, 28, false},
        {"send_kits", "SEND KITS", 110, 28, false},
        {"import", "IMPORT", 81, 25, true},
        {"log_on", "LOG ON", 90, 26, false},
        {"upload", "UPLOAD", 90, 26, true},
        {"send_mail", "SEND E-MAIL", 110, 26, false},
        {"web_page", "WEB PAGE", 90, 26, false},
        {"add_team", "ADD TEAM", 90, 26, false},
        {"delete_team", "DELETE", 90, 26, false},
        {"minimize", "_", 22, 22, false},
        {"end_program", "X", 22, 22, true},
    };
    return buttons;
}

} // namespace lwdata
