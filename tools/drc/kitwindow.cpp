// Painting of the renderer stand-in: the part of the texture each view shows, scaled to fit.
#include "kitwindow.h"

#include "gameformats/rendererrequest.h"

#include <QPainter>

KitWindow::KitWindow(QImage texture, int view, QString caption, QString message)
    : texture_(std::move(texture)), view_(view), caption_(std::move(caption)), message_(std::move(message)) {
    setWindowTitle("drc.exe");
    setObjectName("KitWindow");
}

void KitWindow::paintEvent(QPaintEvent*) {
    namespace script = kittools::drcscript;
    QPainter p(this);
    p.fillRect(rect(), QColor(0x1f, 0x6b, 0x33));
    p.setPen(QColor(0xf5, 0xf5, 0xf0));
    QFont font = p.font();
    font.setPixelSize(std::max(12, height() / 30));
    p.setFont(font);
    const QRect textband(0, height() - font.pixelSize() * 2, width(), font.pixelSize() * 2);
    if (texture_.isNull()) {
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, message_);
        return;
    }
    // The texture holds the shirt's front on its left half and its back on its right half.
    const QRect whole = texture_.rect();
    QRect part = whole;
    if (view_ == script::front)
        part = QRect(0, 0, whole.width() / 2, whole.height());
    else if (view_ == script::back)
        part = QRect(whole.width() / 2, 0, whole.width() / 2, whole.height());
    else if (view_ == script::closeup)
        part = QRect(whole.width() / 8, whole.height() / 8, whole.width() / 4, whole.height() / 3);
    const QRect room = rect().adjusted(8, 8, -8, -textband.height());
    QSize size = part.size().scaled(room.size(), Qt::KeepAspectRatio);
    const QRect target(room.center().x() - size.width() / 2, room.center().y() - size.height() / 2, size.width(),
                       size.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, texture_, part);
    p.drawText(textband, Qt::AlignCenter, caption_);
}
