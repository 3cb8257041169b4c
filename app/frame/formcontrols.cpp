// Picture buttons, clickable labels and setting-driven list selection.
#include "frame/formcontrols.h"

#include "core/folders.h"
#include "core/settingnumber.h"

#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>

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
    return label;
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
        // Greyed and faded, so a button that is off cannot be taken for one that is on.
        if (offPicture_.isNull()) offPicture_ = greyed(picture_);
        painter.setOpacity(0.5);
        painter.drawPixmap(rect(), offPicture_);
        return;
    }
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
