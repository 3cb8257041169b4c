// The busy notice window.
#include "workshop/busy_notice.h"

#include "frame/formcontrols.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace lw {

Form7::Form7(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Form7"));
    picture_ = programPicture(QStringLiteral("\\busy_notice.png"));
    setFixedSize(picture_.isNull() ? QSize(300, 80) : picture_.size());

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(70, 34, 216, 32);
    Shape1->setFrameShape(QFrame::Box);
    QPalette shape = Shape1->palette();
    shape.setColor(QPalette::WindowText, chalkColour);
    shape.setColor(QPalette::Window, QColor(0x14, 0x3d, 0x22));
    Shape1->setPalette(shape);
    Shape1->setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(76, 36, 204, 28);
    Label1->setAlignment(Qt::AlignCenter);
    setTextLook(Label1, chalkColour);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &Form7::Timer1_Timer);

    if (!picture_.isNull()) {
        try {
            const QImage image = picture_.toImage();
            shaper_.ShapeMe(this, 0, false, QString(), &image);
        } catch (const TransFormError&) {
            // stays rectangular
        }
    }
    Form_Load();
}

void Form7::placeOver(const QWidget* mainWindow) {
    const QRect frame = mainWindow->frameGeometry();
    move(frame.left() + twipsToPixels(1000), frame.top() + twipsToPixels(2000));
}

void Form7::Form_Load() {
    Timer1->start();
}

void Form7::Timer1_Timer() {
    Label1->setHidden(!Label1->isHidden());
}

void Form7::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintWindowPicture(painter, rect(), picture_);
}

} // namespace lw
