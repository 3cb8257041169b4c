// Small pieces the windows are built from: picture buttons, clickable pictures and labels, and
// the list behaviour of Windows forms (a list index set from a setting, with "no selection" kept).
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QImage>
#include <QStringList>
#include <future>
#include <map>
#include <optional>

class QComboBox;
class QFrame;
class QPainter;

namespace lw {

// A label or picture control of a window. Like the controls it stands for, it takes a mouse press
// on it itself and does nothing with it, so the press is not one on the window under it (which
// would start a drag of the window).
class FormLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A label whose text changes while it is shown (a status line): each text it is given gets the
// largest font that fits (fitText); one too long even at the smallest size is cut with "…".
class FittedLabel : public FormLabel {
    Q_OBJECT
public:
    FittedLabel(const QString& text, QWidget* parent);
    void setText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fit();

    QString fitted_; // the text the font was chosen for
    QSize fittedSize_;
};

// A label that reports clicks (the picture and label controls that are links).
class ClickLabel : public FormLabel {
    Q_OBJECT
public:
    using FormLabel::FormLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A button that paints its picture instead of a caption (pressed: shifted by a pixel; off: greyed).
class PictureButton : public QPushButton {
public:
    PictureButton(const QPixmap& picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QPixmap offPicture_; // made when first needed
};

// Gives a control its name (the one tests find it by) and puts it at `geometry`.
template <class W>
W* place(W* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// A label in the windows' text look, its text fitted (fitText).
QLabel* caption(QWidget* parent, const char* name, const QString& text, const QRect& geometry);

// Texts keep to the place and size of their controls: a text too wide for its control is shown in
// a smaller font, down to smallestTextPixels, and a label's is wrapped where one line does not fit.
inline constexpr int smallestTextPixels = 6;
// Where a control shows its text (a list: its text field; a button: its caption).
QRect textArea(const QLabel* label);
QRect textArea(const QComboBox* combo);
QRect textArea(const QPushButton* button);
// Gives the label the largest font, from its own font down, at which its text fits textArea:
// on one line, else wrapped. Its own font is the one it has when first fitted.
void fitText(QLabel* label);
// Sets the label's text and fits it.
void setFittedText(QLabel* label, const QString& text);
// The same for a list, so that every item fits its text field, and for a button's caption.
void fitText(QComboBox* combo);
void fitText(QPushButton* button);
// Fits the lists and gives them all the smallest of their fonts, so lists side by side look alike.
void fitTogether(const QList<QComboBox*>& combos);
// A thin light line between groups of controls.
QFrame* line(QWidget* parent, const char* name, const QRect& geometry);

// A button that shows `picture` instead of a caption; `fallback` is shown as its caption only
// when the picture is null (it could not be read).
QPushButton* pictureButton(QWidget* parent, const QString& name, const QPixmap& picture, const QRect& geometry,
                           const QString& fallback);
// The same with a picture file of the program folder.
QPushButton* pictureButton(QWidget* parent, const QString& name, const QString& pictureFile, const QRect& geometry,
                           const QString& fallback);

// Pictures of the program folder decoded on worker threads, all at once, so a window's start
// does not wait for each file in turn.
class PictureSet {
public:
    explicit PictureSet(const QStringList& windowsPaths);
    ~PictureSet();
    // The picture of one of the paths given (null when unreadable or not given).
    QPixmap picture(const QString& windowsPath);

private:
    std::map<QString, std::future<QImage>> pending_;
};

// A picture from the program folder (Windows-style path, case-insensitive); null when unreadable.
QPixmap programPicture(const QString& windowsPath);

// Colours of text on the window pictures.
extern const QColor chalkColour;
extern const QColor goldColour;
// Gives `widget` a text colour, a bold small font and, when `underline`, the look of a link.
void setTextLook(QWidget* widget, const QColor& colour, bool underline = false);

// Paints a window's picture at its top left, or plain turf when the picture is missing.
void paintWindowPicture(QPainter& painter, const QRect& area, const QPixmap& picture);

// "ListIndex = value" of a Windows list: selects the item when the value (a settingNumber) is one
// of the list's indexes and gives true (the caller then runs the list's click procedure); otherwise leaves
// the list as it is and gives false.
bool setListIndex(QComboBox* combo, const QString& value);

} // namespace lw
