// LoadTGA: reads a TGA file into a bitmap of its own and paints it into a picture box; its
// properties tell the last load's header and size (in pixels or twips).
#pragma once

#include "gameformats/tgadecode.h"

#include <QImage>
#include <QString>

class QLabel;

namespace lw {

class LoadTGA {
public:
    LoadTGA() = default; // ScaleMode 1 (twips), Autoscale true

    // Reads and decodes `FileName`; false (see error()) when nothing could be decoded, and the
    // bitmap is then empty, so DrawTGA paints nothing rather than an older picture.
    bool Load(const QString& FileName);
    // Paints the bitmap into `label`, sized to the image when Autoscale is on.
    void DrawTGA(QLabel* label) const;

    int TGAWidth() const; // ScaleMode 0: pixels, 1: twips, else 0
    int TGAHeight() const;
    // Types 9 and 10; the grey type 11 is decoded as run-length too but does not count here.
    bool Compressed() const { return header_.ImageType == 9 || header_.ImageType == 10; }
    int Bpp() const { return header_.PixelDepth; }
    bool IsTGA() const;
    int ScaleMode() const { return scaleMode_; }
    void setScaleMode(int mode) { scaleMode_ = mode >= 1 ? 1 : mode; }
    bool Autoscale() const { return autoscale_; }
    void setAutoscale(bool on) { autoscale_ = on; }

    const QImage& bitmap() const { return bitmap_; }
    const QString& error() const { return error_; }

private:
    tga::TgaHeader header_;
    int imageWidth_ = 0, imageHeight_ = 0;
    int twipsWidth_ = 0, twipsHeight_ = 0;
    int scaleMode_ = 1;
    bool autoscale_ = true;
    QImage bitmap_;
    QString error_;
};

} // namespace lw
