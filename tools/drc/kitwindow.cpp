// Painting of the renderer stand-in: the texture scaled to fit the window without changing its
// proportions, centred between bars.
#include "kitwindow.h"

#include "gameformats/rendererrequest.h"

#include <QPainter>

KitWindow::KitWindow(QImage texture, QString caption, QString message)
    : texture_(std::move(texture)), message_(std::move(message)) {
    setWindowTitle(QString("drc.exe \u2013 %1").arg(caption));
    setObjectName("KitWindow");
}

void KitWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (texture_.isNull()) {
        p.fillRect(rect(), QColor(0x1f, 0x6b, 0x33));
        p.setPen(QColor(0xf5, 0xf5, 0xf0));
        QFont font = p.font();
        font.setPixelSize(std::max(12, height() / 30));
        p.setFont(font);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, message_);
        return;
    }
    p.fillRect(rect(), Qt::black);
    const QSize size = texture_.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, texture_);
}
