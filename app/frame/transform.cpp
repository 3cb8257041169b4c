// clsTransForm (key-colour outlines kept in region files) and MoveForm (a window following the
// mouse while the button that began the drag is held).
#include "frame/transform.h"

#include "core/folders.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace lw {

namespace transform {
const char* const source = "TransForm";
const char* const textBadTarget =
    "Must pass in the name of a Form, PictureBox, CommandButton, CheckBox or OptionButton.  "
    "TransForm ShapeMe method failed.";
const char* const textRegionData = "Unable to get region data in SaveRegionDataToFile";
const char* const textRegionSize = "Unable to determine size of region in SaveRegionDataToFile";
} // namespace transform

TransFormError::TransFormError(qint32 number, QString source, QString description)
    : std::runtime_error(description.toStdString()), number_(number), source_(std::move(source)),
      description_(std::move(description)) {}

QRegion toQRegion(const std::vector<RegionRect>& rects) {
    QList<QRect> list;
    list.reserve(qsizetype(rects.size()));
    for (const RegionRect& r : rects) list.append(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    QRegion region;
    region.setRects(list.constData(), int(list.size()));
    return region;
}

std::vector<RegionRect> fromQRegion(const QRegion& region) {
    std::vector<RegionRect> rects;
    for (const QRect& r : region) rects.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    return rects;
}

namespace {
enum class TargetKind { Form, PictureBox, Button, Other };

TargetKind kindOf(const QWidget* target) {
    if (qobject_cast<const QPushButton*>(target) || qobject_cast<const QCheckBox*>(target) ||
        qobject_cast<const QRadioButton*>(target)) {
        return TargetKind::Button;
    }
    if (qobject_cast<const QLabel*>(target)) return TargetKind::PictureBox;
    if (!target->isWindow()) return TargetKind::Other;
    // A form is a window made from a plain window class, not a control shown on its own.
    const QMetaObject* meta = target->metaObject();
    while (meta && meta->className()[0] != 'Q') meta = meta->superClass();
    const QByteArray base = meta ? QByteArray(meta->className()) : QByteArray();
    return base == "QWidget" || base == "QDialog" || base == "QMainWindow" || base == "QFrame" ? TargetKind::Form
                                                                                               : TargetKind::Other;
}

QRgb keyRgb(quint32 color) {
    return qRgb(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The surface the scan reads: the given picture, a picture box's picture, or the widget drawn
// without its children.
QImage surfaceOf(QWidget* target, TargetKind kind, const QImage* picture) {
    if (picture) return picture->convertToFormat(QImage::Format_RGB32);
    if (kind == TargetKind::PictureBox) {
        const QPixmap pixmap = static_cast<QLabel*>(target)->pixmap();
        if (!pixmap.isNull()) return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage image(target->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    target->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}
} // namespace

QRegion clsTransForm::ShapeMe(QWidget* Name, quint32 Color, bool Load, const QString& FileName, const QImage* picture) {
    scanned_ = false;
    const TargetKind kind = Name ? kindOf(Name) : TargetKind::Other;
    if (kind == TargetKind::Other) {
        throw TransFormError(transform::errBadTarget, QLatin1String(transform::source),
                             QLatin1String(transform::textBadTarget));
    }
    std::optional<std::vector<RegionRect>> rects;
    if (Load && !FileName.isEmpty()) rects = loadRegionFile(FileName);
    if (!rects) {
        // Computed when asked to, or when the region file is missing or bad (it is rewritten).
        const int width = Name->width();
        const int height = Name->height();
        RegionRect start{0, 0, width, height};
        if (kind == TargetKind::Button) {
            auto* button = static_cast<QAbstractButton*>(Name);
            button->setText(QString());
            QPalette palette = button->palette();
            palette.setColor(QPalette::Button, QColor(keyRgb(Color)));
            palette.setColor(QPalette::Window, QColor(keyRgb(Color)));
            button->setPalette(palette);
            button->setAutoFillBackground(true);
            start = {2, 2, width - 2, height - 2};
        }
        const QImage surface = surfaceOf(Name, kind, picture);
        const QRgb key = keyRgb(Color);
        rects = shapeRects(width, height, start, [&](int x, int y) {
            return surface.valid(x, y) && (surface.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF);
        });
        scanned_ = true;
        if (!FileName.isEmpty() && !saveRegionFile(FileName, *rects)) {
            // The outline still applies; only the file could not be kept.
        }
    }
    const QRegion region = toQRegion(*rects);
    Name->setMask(region);
    return region;
}

namespace {
// Moves a window with the mouse from a press until the button that began it is released, so a
// drag with another button ends too and leaves nothing behind to take over the next drag.
class MouseFollower : public QObject {
public:
    MouseFollower(QWidget* window, std::function<void()> done, QPoint pressGlobal, Qt::MouseButton button)
        : QObject(window), window_(window), done_(std::move(done)), offset_(pressGlobal - window->pos()),
          button_(button) {
        window->installEventFilter(this);
        window->grabMouse();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            window_->move(mouse->globalPosition().toPoint() - offset_);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == button_) {
            finish();
            return true;
        }
        return false;
    }

private:
    void finish() {
        window_->releaseMouse();
        window_->removeEventFilter(this);
        deleteLater();
        if (done_) done_();
    }

    QWidget* window_;
    std::function<void()> done_;
    QPoint offset_;
    Qt::MouseButton button_;
};

// The button a drag begun now belongs to: the lowest one held, else the left one.
Qt::MouseButton heldButton() {
    const Qt::MouseButtons held = QGuiApplication::mouseButtons();
    for (unsigned bit = 1; bit != 0 && bit <= unsigned(Qt::MaxMouseButton); bit <<= 1) {
        if (held.testFlag(Qt::MouseButton(bit))) return Qt::MouseButton(bit);
    }
    return Qt::LeftButton;
}
} // namespace

void MoveForm(QWidget* form, std::function<void()> done, std::optional<QPoint> pressGlobal, Qt::MouseButton button) {
    if (!form) return;
    QWidget* window = form->window();
    if (window->isMaximized()) {
        if (done) done();
        return;
    }
    new MouseFollower(window, std::move(done), pressGlobal.value_or(QCursor::pos()),
                      button == Qt::NoButton ? heldButton() : button);
}

void clsTransForm::DragForm(QWidget* window, int button) {
    if (button == 1) MoveForm(window);
}

} // namespace lw
