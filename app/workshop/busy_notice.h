// Form7, the busy notice: a small shaped window whose label shows what a job is doing, blinking
// while the job runs.
#pragma once

#include "frame/transform.h"

#include <QPixmap>
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

namespace lw {

class Form7 : public QWidget {
    Q_OBJECT
public:
    explicit Form7(QWidget* parent = nullptr);

    // Top = the main window's top + 2000 twips, left = its left + 1000 twips.
    void placeOver(const QWidget* mainWindow);

    QLabel* Label1 = nullptr;
    QFrame* Shape1 = nullptr;
    QTimer* Timer1 = nullptr;

    void Form_Load();
    void Timer1_Timer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    clsTransForm shaper_;
};

} // namespace lw
