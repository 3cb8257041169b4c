// The renderer stand-in's window: the whole kit texture at its own proportions inside the window
// of the requested size (black bars where the shapes differ), or a plain message when the kit was
// not found. The view and kit class the main program chose are named in the window's title.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class KitWindow : public QWidget {
public:
    KitWindow(QImage texture, QString caption, QString message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage texture_;
    QString message_;
};
