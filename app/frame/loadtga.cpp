// LoadTGA: the file read whole, decoded by the TGA decoder, turned into a bitmap by CBitmap.
#include "frame/loadtga.h"

#include "frame/cbitmap.h"

#include <QFile>

namespace lw {

bool LoadTGA::Load(const QString& FileName) {
    bitmap_ = QImage();
    error_.clear();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("'%1' cannot be read: %2").arg(FileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error_ = QStringLiteral("'%1' cannot be read: %2").arg(FileName, file.errorString());
        return false;
    }
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             std::size_t(bytes.size()));
    if (const auto header = tga::readHeader(data)) {
        header_ = *header;
        const QPoint twips = CBitmap::PixelsToTwips(header_.Width, header_.Height);
        twipsWidth_ = twips.x();
        twipsHeight_ = twips.y();
    }
    const Result<tga::TgaImage> decoded = tga::decode(data);
    if (!decoded) {
        error_ = QStringLiteral("'%1' is not a picture this program reads: %2")
                     .arg(FileName, QString::fromStdString(decoded.error()));
        return false;
    }
    const tga::TgaImage& image = *decoded;
    imageWidth_ = image.width;
    imageHeight_ = image.height;
    switch (image.bitmapDepth) {
    case 8:
        bitmap_ = CBitmap::CreateBitmap8(image.pixels, image.width, image.height, image.topDown,
                                         CBitmap::SetPalette(image.palette));
        break;
    case 16: bitmap_ = CBitmap::CreateBitmap16(image.pixels, image.width, image.height, image.topDown); break;
    default: bitmap_ = CBitmap::CreateBitmap32(image.pixels, image.width, image.height, image.topDown); break;
    }
    if (bitmap_.isNull()) {
        error_ = QStringLiteral("'%1': no bitmap could be made of its pixels").arg(FileName);
        return false;
    }
    return true;
}

void LoadTGA::DrawTGA(QLabel* label) const {
    CBitmap::PaintBitmap(bitmap_, imageWidth_, imageHeight_, label, autoscale_);
}

int LoadTGA::TGAWidth() const {
    return scaleMode_ == 0 ? imageWidth_ : scaleMode_ == 1 ? twipsWidth_ : 0;
}

int LoadTGA::TGAHeight() const {
    return scaleMode_ == 0 ? imageHeight_ : scaleMode_ == 1 ? twipsHeight_ : 0;
}

bool LoadTGA::IsTGA() const {
    const int t = header_.ImageType;
    const int d = header_.PixelDepth;
    const bool type = t == 1 || t == 2 || t == 3 || t == 9 || t == 10 || t == 11 || t == 32 || t == 33;
    return type && (d == 8 || d == 16 || d == 24 || d == 32);
}

} // namespace lw
