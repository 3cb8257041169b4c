// clsGradient paints a two-colour linear gradient at any angle into a paint device, one
// one-pixel line at a time, each line in its own blended colour.
#pragma once

#include <QPoint>
#include <QPointF>
#include <vector>

class QPaintDevice;
class QPainter;

namespace lw {

class Dialogs;

class clsGradient {
public:
    // Colours are 0x00BBGGRR. A value with the top bit set and low bits below 25 is a system
    // colour index, replaced when set by the colour the palette has for it.
    void setColor1(quint32 color);
    quint32 Color1() const { return color1_; }
    void setColor2(quint32 color);
    quint32 Color2() const { return color2_; }
    // Stored as a - floor(a / 360) * 360.
    void setAngle(float a);
    float Angle() const { return angle_; }

    // Draws over the whole device; true when lines were drawn. Errors are shown through
    // `messages` (the installed dialogs when null).
    bool Draw(QPaintDevice* target, Dialogs* messages = nullptr);
    // steps colours from color1 to color2 (steps below 2 become 2); gives steps.
    static int BlendColors(quint32 color1, quint32 color2, int steps, std::vector<quint32>& colors);

    // The drawing itself, exposed for tests: the line end points (start, end alternating) and
    // their colours for an area of W x H; gives twice the number of lines drawn.
    int DrawGradient(QPainter* painter, int W, int H, Dialogs* messages = nullptr);
    std::vector<QPoint> linePoints(int W, int H) const;
    static QPointF RotatePoint(QPointF C, QPointF P, float degrees);

private:
    quint32 color1_ = 0xFFFFD0;
    quint32 color2_ = 0x400000;
    float angle_ = 315.0f;
};

// The colour of a system colour index (0-24) from the application palette, 0x00BBGGRR.
quint32 systemColor(int index);

} // namespace lw
