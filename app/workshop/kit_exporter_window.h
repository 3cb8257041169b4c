// Form2, the kit exporter: shows the picture of the kit the export took out of the game
// ("test.tga" in the program folder) and saves it as a BMP file. Borderless, dragged from any
// point of its surface.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace lw {

class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);

    QLabel* Label8 = nullptr;         // "Export Kit"
    QLabel* pic1 = nullptr;           // the picture, sized to it
    QLabel* Image1 = nullptr;         // the same picture, small
    QPushButton* Command1 = nullptr;  // save as BMP
    QPushButton* Command26 = nullptr; // "End Program": closes this window only

    // Reads and paints "test.tga"; false, with the reason, when there is no picture to show.
    bool Form_Load(QString* why = nullptr);
    void Command1_Click();
    void Command26_Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace lw
