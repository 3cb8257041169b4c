// Form_ControlPos keeps the controls of a resizable window in place, edge by edge, as the window
// changes size; Form_Control holds one control's saved values.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <vector>

namespace lw {

class Form_Control {
public:
    QPointer<QWidget> Control;
    // "Left", "Top", "Width", "Height", "FontSize", "MoveLeft", "MoveTop", "MoveHeight",
    // "MoveWidth", "MoveFontSize".
    QMap<QString, QVariant> Properties;
};

// Modes per edge: 0 kept, 1 saved + change, 2 saved x ratio, 3 saved + half the change (halves
// to even). Sizes in pixels, font sizes in points. A window of zero width or height at Init
// gives the ratio 1 for that direction.
class Form_ControlPos : public QObject {
public:
    Form_ControlPos() = default;
    int Init(QWidget* form);
    int Add(QWidget* widget, int Left = 0, int Top = 0, int Width = 0, int Height = 0, bool FontSize = false);
    int AddProportional(QWidget* widget);
    // The resize handler (also run by hand in tests).
    void m_Form_Resize();

    QPointer<QWidget> m_Form;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layout();
    std::vector<std::unique_ptr<Form_Control>> controls_;
    int scaleWidth_ = 0;
    int scaleHeight_ = 0;
    int windowState_ = 0;
};

} // namespace lw
