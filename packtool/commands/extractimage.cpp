// Image extraction of one entry: load it into the image buffer and write it as an image file
// named after the entry.
#include "commands/handlers.h"

#include "containers/loadimage.h"
#include "host/host.h"
#include "images/imagewriter.h"

namespace nardex {

void extractimage(ImageContext& context, listentry& entry, imageformat format) {
    imagebuf image;
    if (!loadimage(context, entry, image))
        fatalerror("'%s' is corrupt or not an image or has unknown format", entry.name.c_str());
    // Entry names never lead outside the current folder.
    const std::string path = extractionpath(entry.name);
    if (path.empty()) fatalerror("image '%s' write failed", entry.name.c_str());
    const std::size_t folder = path.find_last_of('/');
    if (folder != std::string::npos) systable().files->makedirs(path.substr(0, folder));
    durable::SaveFailure failed;
    if (!writeimage(format, path, image, &failed))
        fatalreason(failed.error, "image '%s' write failed", entry.name.c_str());
}

} // namespace nardex
