// The base of the borderless windows cut to the outline of their picture (the main window, the
// minikit importer, the sharing window): the picture painted, the shape taken at load time, the
// drag on a press and the close put off while one of the window's procedures waits.
#pragma once

#include "frame/transform.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

namespace lw {

class ShapedWindow : public QWidget {
    Q_OBJECT
public:
    explicit ShapedWindow(QWidget* parent = nullptr);

    // Whether the last shaping read the picture's pixels (false when it used the region file).
    bool shapedFromPicture() const { return Shaper.scanned(); }

    // Any button drags the window until that button is released.
    virtual void Form_MouseDown(Qt::MouseButton button, const QPoint& globalPos);

protected:
    void setPicture(const QPixmap& picture) { picture_ = picture; }

    // Cuts the window to the outline of its picture's key colour (black): read from the region
    // file `regionFile` (a path of the program folder) when it lies there and is valid, else
    // computed from the picture and written to it. When neither can be done the window stays
    // rectangular.
    void shapeWindow(const QString& regionFile);

    // Paints on the window picture (artwork that is not in the picture file).
    virtual void paintOver(QPainter& painter);
    // Runs when a close is asked, before it is put off or done.
    virtual void closeRequested() {}
    // Runs when the close is put off because a procedure waits; the window is closed again once
    // the last such procedure has returned.
    virtual void closeDeferred() {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPixmap picture_;
    clsTransForm Shaper;
};

} // namespace lw
