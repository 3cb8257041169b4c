// Shaped, draggable windows: clsTransForm cuts a widget's outline out of the key colour of its
// picture and keeps it in a region file; MoveForm lets a borderless window follow the mouse.
#pragma once

#include "core/regionfile.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

class QWidget;

namespace lw {

// An error raised by the class, with its Windows error number, source and text.
class TransFormError : public std::runtime_error {
public:
    TransFormError(qint32 number, QString source, QString description);
    qint32 number() const { return number_; }
    const QString& source() const { return source_; }
    const QString& description() const { return description_; }

private:
    qint32 number_;
    QString source_;
    QString description_;
};

namespace transform {
constexpr qint32 objectErrorBase = -2147221504; // 0x80040000
constexpr qint32 errBadTarget = objectErrorBase + 2512;
constexpr qint32 errRegionData = objectErrorBase + 2513;
constexpr qint32 errRegionSize = objectErrorBase + 2514;
extern const char* const source;         // "TransForm"
extern const char* const textBadTarget;  // 2512
extern const char* const textRegionData; // 2513
extern const char* const textRegionSize; // 2514
} // namespace transform

// QRegion from banded rectangles and back.
QRegion toQRegion(const std::vector<RegionRect>& rects);
std::vector<RegionRect> fromQRegion(const QRegion& region);

class clsTransForm {
public:
    // Shapes `Name`: a top-level window (form), a QLabel (picture box), or a push button, check
    // box or radio button. `Color` is a 0x00BBGGRR colour (callers pass 0, black). When `Load`
    // is true and `FileName` names a valid region file the outline is read from it; otherwise
    // it is computed from the widget's picture over its client area and, when `FileName` is not
    // empty, written to it (a bad file is so recomputed and rewritten). `picture` is the
    // widget's picture; when null, the widget is rendered without its children.
    // Raises TransFormError 2512 for any other kind of widget. Gives the mask set on the widget.
    QRegion ShapeMe(QWidget* Name, quint32 Color, bool Load = false, const QString& FileName = QString(),
                    const QImage* picture = nullptr);
    // Left button (1): let the window follow the mouse. Errors ignored.
    void DragForm(QWidget* window, int button);

    // Whether the last ShapeMe read pixels (false when it used the region file).
    bool scanned() const { return scanned_; }

private:
    bool scanned_ = false;
};

// Lets `form` follow the mouse (unless it is maximised) until the button whose press began the
// drag is released; `done` runs after that release (at once for a maximised window). Call it
// from a mouse-press handler, ideally with the press's global position (else the cursor's) and
// button (else the button held now, or the left one); it returns at once.
void MoveForm(QWidget* form, std::function<void()> done = {}, std::optional<QPoint> pressGlobal = std::nullopt,
              Qt::MouseButton button = Qt::NoButton);

// Twips to pixels at 96 dpi (15 twips a pixel).
constexpr int twipsToPixels(int twips) {
    return twips / 15;
}

// A control's place given in twips (left, top, width, height), in pixels.
constexpr QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace lw
