// The kit texture as the game reads it: the DXT1 data of the DDS that `patcher` made, grafted into
// the FSH template of the kit's size class with eight random digits stamped in. Plain logic.
#pragma once

#include "gameformats/result.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace lw {

// Normal kits are 512x256, big kits 1024x512.
enum class KitClass { Normal = 1, Big = 2 };

struct KitClassLayout {
    QSize bitmap;
    qint64 ddsLength; // the DDS `patcher` writes for that bitmap
    qint64 fshLength; // the template's length, and the new texture's
    qint64 digitsAt;  // the eight digits of the new texture
    const char* templateName;
};
const KitClassLayout& kitClassLayout(KitClass kitClass);

// The class of a bitmap size; none for any other size.
std::optional<KitClass> kitClassOfBitmap(const QSize& size);

// Whether `dds` is the DXT1 texture with every mip level that `patcher` writes for the class; why
// not when it is not.
[[nodiscard]] Result<void, QString> checkKitDds(const QByteArray& dds, KitClass kitClass);

// The kit texture: DDS bytes 128 to the class's DDS length (one zero byte past the end of the data)
// land from FSH offset 48 on; eight ASCII digits drawn from `random` (values in [0, 1)) go to the
// digit field; every other byte is the template's. Only the template's first fshLength bytes are
// used. Refused when the template is shorter than the class's texture.
Result<QByteArray, QString> BuildKitFsh(KitClass kitClass, const QByteArray& dds, const QByteArray& templateBytes,
                                        const std::function<double()>& random);

// Whether the archive is rebuilt after a new kit of `newClass` replaced one of `originalKitSize`
// bytes: when the old texture was the game's own of the other class (87888 bytes normal, 350052
// big), or when "Force rebuild" is ticked. A texture of any other length, such as the 87873 bytes
// of a kit made here before, never asks for a rebuild by itself.
bool archiveNeedsRebuild(qint64 originalKitSize, KitClass newClass, bool forceRebuild);

} // namespace lw
