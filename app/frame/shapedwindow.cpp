// Shaping, painting, dragging and closing of the shaped windows.
#include "frame/shapedwindow.h"

#include "core/folders.h"
#include "frame/formcontrols.h"
#include "frame/launcher.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace lw {

ShapedWindow::ShapedWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {}

void ShapedWindow::shapeWindow(const QString& regionFile) {
    const QString shapeFile = programPath(regionFile);
    try {
        const QImage image = picture_.toImage();
        Shaper.ShapeMe(this, 0, QFileInfo::exists(shapeFile), shapeFile, picture_.isNull() ? nullptr : &image);
    } catch (const TransFormError&) {
        // the window stays rectangular
    }
}

void ShapedWindow::Form_MouseDown(Qt::MouseButton button, const QPoint& globalPos) {
    MoveForm(this, {}, globalPos, button);
}

void ShapedWindow::paintOver(QPainter&) {}

void ShapedWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintWindowPicture(painter, rect(), picture_);
    paintOver(painter);
}

void ShapedWindow::mousePressEvent(QMouseEvent* event) {
    Form_MouseDown(event->button(), event->globalPosition().toPoint());
}

void ShapedWindow::closeEvent(QCloseEvent* event) {
    closeRequested();
    if (ProcedureGuard::deferClose(this, event)) {
        closeDeferred();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace lw
