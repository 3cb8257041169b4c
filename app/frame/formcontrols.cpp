// Picture buttons, clickable labels and setting-driven list selection.
#include "frame/formcontrols.h"

#include "core/folders.h"
#include "core/settingnumber.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <functional>

namespace lw {

void FormLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void FormLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    FormLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

QPixmap programPicture(const QString& windowsPath) {
    return QPixmap(programPath(windowsPath));
}

const QColor chalkColour(0xf5, 0xf5, 0xf0);
const QColor goldColour(0xf2, 0xc1, 0x4e);

void setTextLook(QWidget* widget, const QColor& colour, bool underline) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
    QFont font = widget->font();
    font.setPixelSize(11);
    font.setBold(true);
    font.setUnderline(underline);
    widget->setFont(font);
}

QLabel* caption(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = place(new FormLabel(text, parent), name, geometry);
    setTextLook(label, chalkColour);
    fitText(label);
    return label;
}

namespace {

const char* const designFontProperty = "lwDesignFont";

// The font a control was given before any fitting.
QFont designFont(QWidget* widget) {
    const QVariant stored = widget->property(designFontProperty);
    if (stored.isValid()) return stored.value<QFont>();
    widget->setProperty(designFontProperty, widget->font());
    return widget->font();
}

// The control's own font in sizes from its own down to the smallest, largest first.
QList<QFont> candidateFonts(QWidget* widget) {
    const QFont design = designFont(widget);
    const int designPixels = design.pixelSize() > 0 ? design.pixelSize() : QFontInfo(design).pixelSize();
    QList<QFont> fonts;
    for (int pixels = designPixels; pixels >= smallestTextPixels; --pixels) {
        QFont font = design;
        font.setPixelSize(pixels);
        fonts.append(font);
    }
    if (fonts.isEmpty()) fonts.append(design);
    return fonts;
}

bool fitsOneLine(const QFont& font, const QStringList& texts, const QRect& area) {
    const QFontMetrics metrics(font);
    if (metrics.height() > area.height()) return false;
    return std::all_of(texts.cbegin(), texts.cend(),
                       [&](const QString& text) { return metrics.horizontalAdvance(text) <= area.width(); });
}

// The widest of many texts at one size, which are the widest at the others too, or nearly.
QStringList widest(const QFont& font, const QStringList& texts, qsizetype count) {
    if (texts.size() <= count) return texts;
    const QFontMetrics metrics(font);
    QList<std::pair<int, qsizetype>> widths;
    widths.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) widths.append({metrics.horizontalAdvance(texts[i]), i});
    std::partial_sort(widths.begin(), widths.begin() + count, widths.end(), std::greater<>());
    QStringList out;
    for (qsizetype i = 0; i < count; ++i) out.append(texts[widths[i].second]);
    return out;
}

// Gives `widget` the largest candidate font at which `texts` fit `area` on one line; the smallest
// when none does.
void fitOneLine(QWidget* widget, const QStringList& texts, const QRect& area) {
    const QList<QFont> fonts = candidateFonts(widget);
    const QStringList hardest = widest(fonts.first(), texts, 16);
    for (const QFont& font : fonts) {
        if (fitsOneLine(font, hardest, area)) {
            widget->setFont(font);
            return;
        }
    }
    widget->setFont(fonts.last());
}

} // namespace

QRect textArea(const QLabel* label) {
    QRect area = label->contentsRect();
    const int margin = label->margin();
    return area.adjusted(margin, margin, -margin, -margin);
}

QRect textArea(const QComboBox* combo) {
    if (combo->lineEdit()) {
        // The line edit keeps a small margin on each side of its text.
        return combo->lineEdit()->geometry().adjusted(2, 0, -2, 0);
    }
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // The style draws the current text a pixel in from each side of the field.
    return field.adjusted(1, 0, -1, 0);
}

QRect textArea(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

void fitText(QLabel* label) {
    const QRect area = textArea(label);
    const Qt::Alignment alignment = label->alignment();
    for (const QFont& font : candidateFonts(label)) {
        const QFontMetrics metrics(font);
        for (const bool wrap : {false, true}) {
            if (wrap && !label->text().contains(QLatin1Char(' '))) continue;
            const int flags = int(alignment) | (wrap ? int(Qt::TextWordWrap) : 0);
            if (area.contains(metrics.boundingRect(area, flags, label->text()))) {
                label->setFont(font);
                label->setWordWrap(wrap);
                return;
            }
        }
    }
    label->setFont(candidateFonts(label).last());
    label->setWordWrap(label->text().contains(QLatin1Char(' ')));
}

FittedLabel::FittedLabel(const QString& text, QWidget* parent) : FormLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
}

void FittedLabel::setText(const QString& text) {
    QLabel::setText(text);
    fit();
}

void FittedLabel::fit() {
    fitted_ = text();
    fittedSize_ = size();
    fitText(this);
    update();
}

void FittedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (size() != fittedSize_) fit();
}

void FittedLabel::paintEvent(QPaintEvent* event) {
    // A text given through the plain label's setText is fitted here.
    if (text() != fitted_ || size() != fittedSize_) fit();
    const QRect area = textArea(this);
    const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QFontMetrics metrics(font());
    const auto fits = [&](const QString& text) { return area.contains(metrics.boundingRect(area, flags, text)); };
    const QString full = text();
    if (fits(full)) {
        QLabel::paintEvent(event);
        return;
    }
    // The longest beginning that fits, with an ellipsis.
    qsizetype low = 0, high = full.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(full.left(middle) + QChar(0x2026)))
            low = middle;
        else
            high = middle - 1;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(), full.left(low) + QChar(0x2026),
                          foregroundRole());
}

void setFittedText(QLabel* label, const QString& text) {
    label->setText(text);
    fitText(label);
}

void fitText(QComboBox* combo) {
    QStringList items;
    items.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    fitOneLine(combo, items, textArea(combo));
}

void fitTogether(const QList<QComboBox*>& combos) {
    std::optional<QFont> smallest;
    for (QComboBox* combo : combos) {
        fitText(combo);
        if (!smallest || QFontInfo(combo->font()).pixelSize() < QFontInfo(*smallest).pixelSize())
            smallest = combo->font();
    }
    if (smallest)
        for (QComboBox* combo : combos) combo->setFont(*smallest);
}

void fitText(QPushButton* button) {
    fitOneLine(button, {button->text()}, textArea(button));
}

QFrame* line(QWidget* parent, const char* name, const QRect& geometry) {
    auto* frame = place(new QFrame(parent), name, geometry);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, QColor(245, 245, 240, 90));
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    return frame;
}

namespace {

// The picture in grey, its transparency kept: how a button that is off looks.
QPixmap greyed(const QPixmap& picture) {
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

PictureButton::PictureButton(const QPixmap& picture, QWidget* parent) : QPushButton(parent), picture_(picture) {}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!isEnabled()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Greyed and faded, so a button that is off cannot be taken for one that is on.
        if (offPicture_.isNull()) offPicture_ = greyed(picture_);
        painter.setOpacity(0.5);
        painter.drawPixmap(rect(), offPicture_);
        return;
    }
    // A picture drawn for another size is scaled smoothly, so its lettering keeps its shape.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int shift = isDown() ? 1 : 0;
    painter.drawPixmap(rect().translated(shift, shift), picture_);
}

QPushButton* pictureButton(QWidget* parent, const QString& name, const QString& pictureFile, const QRect& geometry,
                           const QString& fallback) {
    return pictureButton(parent, name, pictureFile.isEmpty() ? QPixmap() : programPicture(pictureFile), geometry,
                         fallback);
}

QPushButton* pictureButton(QWidget* parent, const QString& name, const QPixmap& picture, const QRect& geometry,
                           const QString& fallback) {
    QPushButton* button = picture.isNull() ? new QPushButton(fallback, parent) : new PictureButton(picture, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFocusPolicy(Qt::NoFocus);
    if (picture.isNull()) fitText(button);
    return button;
}

PictureSet::PictureSet(const QStringList& windowsPaths) {
    for (const QString& windowsPath : windowsPaths) {
        const QString path = programPath(windowsPath);
        pending_.emplace(windowsPath, std::async(std::launch::async, [path] { return QImage(path); }));
    }
}

PictureSet::~PictureSet() = default;

QPixmap PictureSet::picture(const QString& windowsPath) {
    auto found = pending_.find(windowsPath);
    return found == pending_.end() || !found->second.valid() ? QPixmap() : QPixmap::fromImage(found->second.get());
}

void paintWindowPicture(QPainter& painter, const QRect& area, const QPixmap& picture) {
    if (picture.isNull())
        painter.fillRect(area, QColor(0x1f, 0x6b, 0x33));
    else
        painter.drawPixmap(0, 0, picture);
}

bool setListIndex(QComboBox* combo, const QString& value) {
    const std::optional<int> index = settingNumber(value);
    if (!index || *index < 0 || *index >= combo->count()) return false;
    combo->setCurrentIndex(*index);
    return true;
}

} // namespace lw
