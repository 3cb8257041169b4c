// Fuzz target for the BMP reader, in the console tool's forms and in every form. A file the
// console tool's forms accept must be read alike in every form.
#include "imagefuzz.h"

namespace {

bool everyform(nardex::decodedimage& image, const std::uint8_t* data, std::size_t size) {
    return nardex::decodebmp(image, data, size, nardex::BmpForms::every);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nardex::decodedimage own, every;
    const bool ownread = nardex::fuzzdecode(nardex::decodebmp, own, data, size);
    const bool everyread = nardex::fuzzdecode(everyform, every, data, size);
    if (ownread && (!everyread || own.index != every.index || own.rgb != every.rgb ||
                    (!own.index.empty() && own.palette != every.palette)))
        std::abort();
    return 0;
}
