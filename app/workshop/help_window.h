// Form6, the banner and help window: one of the five banner pictures, linking to the page that
// belongs to it.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace lw {

class ClickLabel;

class Form6 : public QWidget {
    Q_OBJECT
public:
    // `numero` gives the index of the banner shown last (the main window's `numero`).
    explicit Form6(std::function<int()> numero, QWidget* parent = nullptr);

    // Makes `picture` the window's picture (the window takes its size).
    void setPicture(const QPixmap& picture);

    ClickLabel* Image1 = nullptr;

    void Image1_Click();

private:
    std::function<int()> numero_;
};

} // namespace lw
