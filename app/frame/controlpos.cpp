// Form_ControlPos: edge-by-edge anchoring of registered controls to their window's size.
#include "frame/controlpos.h"

#include <QEvent>

#include <cmath>

namespace lw {

namespace {
// Halves go to the even neighbour (banker's rounding).
int roundEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

int windowStateOf(const QWidget* window) {
    if (window->isMinimized()) return 1;
    if (window->isMaximized()) return 2;
    return 0;
}
} // namespace

int Form_ControlPos::Init(QWidget* form) {
    // Starting over drops the controls registered so far and stops watching the former window, so
    // one object serves one window at a time.
    controls_.clear();
    if (m_Form) m_Form->removeEventFilter(this);
    m_Form = form;
    if (!form) return 0;
    form->installEventFilter(this);
    // All later layouts are measured against this size. Controls should be added while the window
    // still has it, as Add saves their positions as they are at that moment.
    scaleWidth_ = form->width();
    scaleHeight_ = form->height();
    windowState_ = windowStateOf(form);
    return 0;
}

int Form_ControlPos::Add(QWidget* widget, int Left, int Top, int Width, int Height, bool FontSize) {
    // Before Init there is no window to anchor to, and the control is silently not registered.
    if (!m_Form || !widget) return 0;
    auto control = std::make_unique<Form_Control>();
    control->Control = widget;
    QMap<QString, QVariant>& p = control->Properties;
    p[QStringLiteral("Left")] = widget->x();
    p[QStringLiteral("Top")] = widget->y();
    p[QStringLiteral("Width")] = widget->width();
    p[QStringLiteral("Height")] = widget->height();
    // Qt gives -1 for a font whose size was set in pixels; layout then leaves that font alone.
    p[QStringLiteral("FontSize")] = widget->font().pointSizeF();
    p[QStringLiteral("MoveLeft")] = Left;
    p[QStringLiteral("MoveTop")] = Top;
    p[QStringLiteral("MoveHeight")] = Height;
    p[QStringLiteral("MoveWidth")] = Width;
    p[QStringLiteral("MoveFontSize")] = FontSize;
    controls_.push_back(std::move(control));
    return 0;
}

int Form_ControlPos::AddProportional(QWidget* widget) {
    return Add(widget, 2, 2, 2, 2, true);
}

void Form_ControlPos::layout() {
    // The change is taken from the size at Init, not from the last layout, so rounding errors
    // don't add up over many resizes.
    const int dW = m_Form->width() - scaleWidth_;
    const int dH = m_Form->height() - scaleHeight_;
    // A zero size at Init leaves nothing to scale by: the ratio stays 1.
    const double rW = scaleWidth_ == 0 ? 1.0 : double(m_Form->width()) / scaleWidth_;
    const double rH = scaleHeight_ == 0 ? 1.0 : double(m_Form->height()) / scaleHeight_;
    // For a window going from 400 to 500 wide, a saved 40 becomes 140 in mode 1, 50 in mode 2
    // (ratio 1.25) and 90 in mode 3. Any other mode keeps 40.
    const auto place = [](int saved, int mode, int change, double ratio) {
        switch (mode) {
        case 1: return saved + change;
        case 2: return roundEven(saved * ratio);
        case 3: return saved + roundEven(change / 2.0);
        default: return saved;
        }
    };
    for (const auto& control : controls_) {
        QWidget* widget = control->Control;
        // The pointer becomes null by itself when the widget is destroyed, so its entry may
        // outlive it.
        if (!widget) continue;
        const QMap<QString, QVariant>& p = control->Properties;
        const auto value = [&](const char* key) { return p.value(QLatin1String(key)).toInt(); };
        const int left = place(value("Left"), value("MoveLeft"), dW, rW);
        const int top = place(value("Top"), value("MoveTop"), dH, rH);
        const int width = place(value("Width"), value("MoveWidth"), dW, rW);
        const int height = place(value("Height"), value("MoveHeight"), dH, rH);
        // In mode 1 a saved width of 60 with a change of -80 would be -20; sizes stop at 0, while
        // positions may go negative.
        widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
        const double saved = p.value(QStringLiteral("FontSize")).toDouble();
        // The font follows the height ratio whichever nonzero height mode is set, and stays as it
        // is when the height is kept.
        if (p.value(QStringLiteral("MoveFontSize")).toBool() && value("MoveHeight") != 0 && saved > 0) {
            QFont font = widget->font();
            font.setPointSizeF(saved * rH);
            widget->setFont(font);
        }
    }
}

void Form_ControlPos::m_Form_Resize() {
    if (!m_Form) return;
    layout();
    const int state = windowStateOf(m_Form);
    if (state != windowState_) {
        windowState_ = state;
        // Back from minimized or maximized, the controls are placed once more from the window's
        // present size.
        if (state == 0) layout();
    }
}

bool Form_ControlPos::eventFilter(QObject* watched, QEvent* event) {
    // A state change counts as well as a resize, so the remembered state is right even when the
    // size stays the same. The event is passed on, and the window still handles it itself.
    if (watched == m_Form && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange)) {
        m_Form_Resize();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lw
