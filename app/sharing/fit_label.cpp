// Sizing a label's font to its text.
#include "sharing/fit_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace lw {

// Picks a font size at which the wrapped text fits the label's box. Setting a text, resizing and
// painting all lead to fit(), which steps down from the font saved at construction, so a shorter
// text or bigger box gets larger type again. Painting cuts what still does not fit.
FitLabel::FitLabel(const QString& text, QWidget* parent) : QLabel(parent), own_(font()) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
}

void FitLabel::setText(const QString& text) {
    QLabel::setText(text);
    fit();
}

int FitLabel::flags() const {
    return int(alignment()) | Qt::TextWordWrap;
}

bool FitLabel::fitsWith(const QFont& font, const QString& text) const {
    const QRect box = contentsRect();
    return box.contains(QFontMetrics(font).boundingRect(box, flags(), text));
}

void FitLabel::fit() {
    fitted_ = text();
    fittedSize_ = size();
    QFont font = own_;
    const bool points = own_.pointSizeF() > 0;
    double size = points ? own_.pointSizeF() : own_.pixelSize();
    // For a font sized in pixels the floor is converted: 6 points at 96 dpi are 8 pixels.
    const double floor = points ? floorPoints : floorPoints * logicalDpiY() / 72.0;
    while (!fitsWith(font, fitted_) && size > floor) {
        // The last step stops exactly at the floor: 6.2 points goes to 6.0, not 5.7.
        size = std::max(floor, size - (points ? 0.5 : 1.0));
        if (points)
            font.setPointSizeF(size);
        else
            font.setPixelSize(int(size));
    }
    // An unchanged font is not set again, since this also runs during painting.
    if (font != QLabel::font()) setFont(font);
    update();
}

void FitLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (size() != fittedSize_) fit();
}

void FitLabel::paintEvent(QPaintEvent* event) {
    // A text set through the plain label's own setText, or a new size, is fitted here.
    if (text() != fitted_ || size() != fittedSize_) fit();
    if (fitsWith(font(), text())) {
        QLabel::paintEvent(event);
        return;
    }
    // Too long even at the floor: the longest beginning that fits, with an ellipsis.
    const QString full = text();
    qsizetype low = 0, high = full.size();
    while (low < high) {
        // Rounding up keeps the search moving: with 3 and 4 it tries 4, while 3 would repeat
        // forever.
        const qsizetype middle = (low + high + 1) / 2;
        if (fitsWith(font(), full.left(middle) + QChar(0x2026)))
            low = middle;
        else
            high = middle - 1;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), flags(), palette(), isEnabled(), full.left(low) + QChar(0x2026),
                          foregroundRole());
}

} // namespace lw
