// The renderer stand-in's window: the kit texture at the requested size, framed by the view and
// kit class the main program chose, or a plain message when the kit was not found.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class KitWindow : public QWidget {
public:
    KitWindow(QImage texture, int view, QString caption, QString message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage texture_;
    int view_;
    QString caption_;
    QString message_;
};
